#!/usr/bin/env bash
# The JSON-reader check refuses every way of decoding JSON around the bounded reader and lets
# everything else through: each row is one source line in a folder of its own.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-json-reader
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

refused=(
  'auto j = nlohmann::json::parse(text);'
  'auto j = nlohmann::json::parse(text, nullptr, false);'
  'auto j = json::parse(std::ifstream(path));'
  'auto j = Json :: parse(text);'
  'auto j = nlohmann::ordered_json::parse(text);'
  'auto j = nlohmann::basic_json<>::parse(text);'
  'bool ok = nlohmann::json::accept(text);'
  'nlohmann::json::sax_parse(text, &handler);'
  'auto j = nlohmann::json::from_cbor(bytes);'
  'auto j = json::from_msgpack(bytes);'
  'auto j = json::from_ubjson(bytes);'
  'auto j = json::from_bson(bytes);'
  'auto j = json::from_bjdata(bytes);'
  'auto j = R"({"a": 1})"_json;'
  'auto p = "/a/b"_json_pointer;'
  'std::ifstream in(path); in >> j;'
  'file >> doc;'
  'std::cin >> value;'
  'stream >> *target;'
  'using nlohmann::operator>>;'
)
allowed=(
  'auto j = engine::parseJson(text, &why);'
  'auto j = engine::readJson(storage, "data.json", base);'
  'auto opts = options::parseArgs(argv);'
  'out += kHex[c >> 4];'
  'const auto bits = (seed >> 33) % size;'
  'std::map<std::string, std::set<int>> keys;'
  'x = 1;  // not json::parse(text), said after the code'
  '// nlohmann::json::parse(text) in a comment'
  'std::string name = "parse(";'
)

failures=0
run() {  # expected-status line
  local want=$1 line=$2 case_dir
  case_dir=$(mktemp -d "$work/case.XXXX")
  mkdir -p "$case_dir/mod"
  printf '%s\n' "$line" >"$case_dir/mod/code.cpp"
  "$check" "$case_dir" >/dev/null 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "expected status $want, got $got for: $line" >&2
    failures=$((failures + 1))
  fi
}
for line in "${refused[@]}"; do run 1 "$line"; done
for line in "${allowed[@]}"; do run 0 "$line"; done

# The reader itself may call the library; the same call anywhere else may not.
mkdir -p "$work/own/engine/storage" "$work/own/game"
echo 'return nlohmann::json::parse(text);' >"$work/own/engine/storage/json_reader.cpp"
"$check" "$work/own" >/dev/null 2>&1 || { echo "the reader's own call was refused" >&2; failures=$((failures + 1)); }
echo 'return nlohmann::json::parse(text);' >"$work/own/game/json_reader.cpp"
out=$("$check" "$work/own" 2>&1) && { echo "a call outside the reader passed" >&2; failures=$((failures + 1)); }
grep -q '^game/json_reader.cpp:1:' <<<"$out" || { echo "the refusal does not name file and line: $out" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "all cases as expected"
