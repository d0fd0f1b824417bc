/*
 * Builds device profiles from a built-in table or from JSON, and shrinks output sizes to the
 * OutputBounds limits. DeviceProfile::load tries the table first, then reads and parses a file and
 * hands it to fromJson, which lays the given fields over the simulator's profile. The readers of
 * one fromJson call share one error string: the first failure is kept, later reads do nothing, and
 * no profile comes back. Unknown keys only give warnings. toJson writes the same field names that
 * fromJson reads.
 */
#include "engine/native/device_profile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_reader.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Also the base of the other profiles: device() overwrites parts of it, and fromJson starts from
// it, so a field left out of a JSON profile has the value set here.
DeviceProfile simulator() {
    DeviceProfile p;
    p.environment = "simulator";
    p.store = "none";
    p.platformName = "Linux";
    p.architecture = "x86_64";
    p.model = "Simulator";
    p.deviceId = "00000000-0000-4000-8000-000000000000";
    p.appName = "Mottlebay Scratch";
    p.appVersion = "1.0";
    p.displayInches = {2.7, 4.8};
    p.pixels = {1080, 1920};
    p.locale = {"sv", "SE", "sv_SE"};
    p.highPrecisionShaders = true;
    p.userAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
    return p;
}

// What is not assigned here carries over from simulator(): the app's name and version and
// highPrecisionShaders. A device that differs in one of those has to change it after this call.
DeviceProfile device(std::string store, std::string platformName, std::string architecture, std::string model,
                     std::string deviceId, DeviceProfile::Inches inches, DeviceProfile::Pixels pixels,
                     std::string userAgent) {
    DeviceProfile p = simulator();
    p.environment = "device";
    p.store = std::move(store);
    p.platformName = std::move(platformName);
    p.architecture = std::move(architecture);
    p.model = std::move(model);
    p.deviceId = std::move(deviceId);
    p.displayInches = inches;
    p.pixels = pixels;
    p.locale = {"en", "US", "en_US"};
    p.userAgent = std::move(userAgent);
    return p;
}

// Holds a function rather than a finished profile, which lets the table be constexpr although a
// profile contains strings. The lambdas in it must stay without captures to convert to this
// pointer type.
struct Named {
    std::string_view name;
    DeviceProfile (*make)();
};

// Upright figures throughout: width is the short side.
constexpr std::array<Named, 6> kBuiltIns = {{
    {"simulator", simulator},
    {"iphone",
     [] {
         return device(
             "apple", "iPhone OS", "iPhone10,4", "iPhone", "6F1C2A4E-3B7D-4C19-9A55-0E2D81B4C701", {2.3, 4.1},
             {750, 1334},
             "Mozilla/5.0 (iPhone; CPU iPhone OS 16_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
             "Gecko) Mobile/15E148");
     }},
    {"ipad",
     [] {
         return device(
             "apple", "iPhone OS", "iPad7,5", "iPad", "B2E94D17-5A60-4F3C-8D2B-71C6A0F3E902", {5.9, 7.8},
             {1536, 2048},
             "Mozilla/5.0 (iPad; CPU OS 16_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
             "Mobile/15E148");
     }},
    {"google-phone",
     [] {
         return device("google", "Android", "arm64-v8a", "Pixel", "3f9a1c7e5b2d4e03", {2.7, 4.8},
                       {1080, 1920},
                       "Mozilla/5.0 (Linux; Android 13; Pixel; wv) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Version/4.0 Chrome/116.0.0.0 Mobile Safari/537.36");
     }},
    {"google-tablet",
     [] {
         return device(
             "google", "Android", "arm64-v8a", "Pixel Tablet", "8c41e2a97d0b5f14", {5.9, 9.4}, {1200, 1920},
             "Mozilla/5.0 (Linux; Android 13; Pixel Tablet; wv) AppleWebKit/537.36 (KHTML, like Gecko) "
             "Version/4.0 Chrome/116.0.0.0 Safari/537.36");
     }},
    {"amazon-tablet",
     [] {
         DeviceProfile p =
             device("amazon", "Android", "armeabi-v7a", "KFTRWI", "d7b3056e1a9c4f25", {4.3, 6.8}, {800, 1280},
                    "Mozilla/5.0 (Linux; Android 9; KFTRWI; wv) AppleWebKit/537.36 (KHTML, like "
                    "Gecko) Version/4.0 Chrome/116.0.0.0 Safari/537.36");
         // device() passes on the simulator's true, so it has to be cleared here.
         p.highPrecisionShaders = false;
         return p;
     }},
}};

// Reads the fields of one JSON object into a profile, remembering the first field that is
// wrong. Keys it does not know are only reported, by unknownKeys.
class FieldReader {
  public:
    // Keeps references to the object and the error string, so both must outlive the reader. The
    // prefix is the path to a nested object, such as "pixels.", and goes before the key in
    // messages.
    FieldReader(const json& object, std::string prefix, std::string& error)
        : m_object(object), m_prefix(std::move(prefix)), m_error(error) {}

    // Goes over the object directly instead of through find, so it still reports keys after an
    // error has been recorded. The list must name every key that is read, or a field would be
    // applied and also reported as ignored.
    void unknownKeys(std::initializer_list<std::string_view> known,
                     std::vector<std::string>* warnings) const {
        if (!warnings) return;
        for (const auto& [key, value] : m_object.items()) {
            if (std::find(known.begin(), known.end(), key) != known.end()) continue;
            warnings->push_back("device profile field '" + m_prefix + key + "' is not one it knows; ignored");
        }
    }

    // Tells only that the key is present, whatever its type and whether or not an error is
    // recorded.
    bool has(const char* key) const { return m_object.contains(key); }

    // Without an allowed list any text passes, the empty one too. With a list the match is exact,
    // including case. On failure out keeps its earlier value.
    void text(const char* key, std::string& out, std::initializer_list<std::string_view> allowed = {}) {
        const json* value = find(key);
        if (!value) return;
        if (!value->is_string()) return fail(key, "expected text");
        const auto& s = value->get_ref<const std::string&>();
        if (allowed.size() && std::find(allowed.begin(), allowed.end(), s) == allowed.end()) {
            std::string list;
            // For the environment "phone" the message ends: expected one of "simulator", "device",
            // got "phone".
            for (std::string_view a : allowed) list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
            return fail(key, "expected one of " + list + ", got \"" + s + "\"");
        }
        out = s;
    }

    void texts(const char* key, std::vector<std::string>& out) {
        const json* value = find(key);
        if (!value) return;
        if (!value->is_array()) return fail(key, "expected a list of texts");
        // Items are gathered apart from out, so a wrong item halfway leaves the old list whole. An
        // empty array is valid and replaces the list with an empty one.
        std::vector<std::string> read;
        for (const auto& item : *value) {
            if (!item.is_string()) return fail(key, "expected a list of texts");
            read.push_back(item.get<std::string>());
        }
        out = std::move(read);
    }

    void flag(const char* key, bool& out) {
        const json* value = find(key);
        if (!value) return;
        if (!value->is_boolean()) return fail(key, "expected true or false");
        out = value->get<bool>();
    }

    void inches(const char* key, double& out) {
        const json* value = find(key);
        if (!value) return;
        // The type test must come first, because get<double>() throws on a value that is not a
        // number. Zero is accepted here, unlike in pixels.
        if (!value->is_number() || value->get<double>() < 0 || !std::isfinite(value->get<double>())) {
            return fail(key, "expected a number of inches, 0 or more");
        }
        out = value->get<double>();
    }

    void pixels(const char* key, int& out) {
        const json* value = find(key);
        if (!value) return;
        constexpr std::int64_t kMax = OutputBounds::kMaxSide;
        // A number written as 1080.0 is parsed as floating point and is refused. An unsigned value
        // too large for int64 turns negative in the conversion and is caught by the test for 0 or
        // less.
        if (!value->is_number_integer() || value->get<std::int64_t>() <= 0 ||
            value->get<std::int64_t>() > kMax) {
            return fail(key, "expected a whole number of pixels from 1 to " + std::to_string(kMax));
        }
        out = static_cast<int>(value->get<std::int64_t>());
    }

    // The reader for a nested object, or nullopt when it is absent or not an object.
    std::optional<FieldReader> object(const char* key) {
        const json* value = find(key);
        if (!value) return std::nullopt;
        if (!value->is_object()) {
            fail(key, "expected an object");
            return std::nullopt;
        }
        // The nested reader gets the same error string, so a failure inside it also stops the
        // reads of the outer one. Its prefix grows by the key: a bad width is reported as
        // 'pixels.width'.
        return FieldReader(*value, m_prefix + key + ".", m_error);
    }

  private:
    const json* find(const char* key) const {
        // After the first error each lookup acts as if the key were absent, which makes the
        // remaining reads do nothing. A key given as null is found, though, and then fails its
        // type test, unlike a key left out.
        if (!m_error.empty()) return nullptr;
        auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }

  public:
    // Public because fromJson also reports a problem that concerns two fields together. Only the
    // first message is kept, so the order of the reads decides which of several mistakes is named.
    void fail(const char* key, const std::string& why) {
        if (m_error.empty()) m_error = "device profile field '" + m_prefix + key + "': " + why;
    }

  private:
    const json& m_object;
    std::string m_prefix;
    std::string& m_error;
};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

// The name must match exactly, including case. The profile is made anew for each call, so changing
// the result does not affect the table.
std::optional<DeviceProfile> DeviceProfile::builtIn(std::string_view name) {
    for (const Named& entry : kBuiltIns) {
        if (entry.name == name) return entry.make();
    }
    return std::nullopt;
}

// The views point to the string literals of the table, so they stay valid after the call. They
// come in table order, which is also the order load lists them in.
std::vector<std::string_view> DeviceProfile::builtInNames() {
    std::vector<std::string_view> names;
    for (const Named& entry : kBuiltIns) names.push_back(entry.name);
    return names;
}

std::string OutputBounds::describe() {
    // The division is between whole numbers, so a part of a million is dropped from the text.
    return std::to_string(kMaxSide) + " pixels a side and " + std::to_string(kMaxPixels / 1'000'000) +
           " megapixels";
}

// Sides below 1 are raised to 1, and a size within the bounds comes back unchanged. A larger one
// is shrunk with a single scale for both sides, which keeps its proportions up to rounding.
OutputBounds::Size OutputBounds::fit(std::int64_t width, std::int64_t height) {
    width = std::max<std::int64_t>(1, width);
    height = std::max<std::int64_t>(1, height);
    if (fits(width, height)) return {static_cast<int>(width), static_cast<int>(height)};
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    double scale = std::min(kMaxSide / w, kMaxSide / h);
    // The scale applies to both sides and so counts twice in the area, hence the root: four times
    // kMaxPixels gives a scale of 0.5. The product is taken in double, where two very large sides
    // do not overflow.
    scale = std::min(scale, std::sqrt(static_cast<double>(kMaxPixels) / (w * h)));
    auto side = [&](double v) {
        // Rounding down keeps a side from passing its limit. The lower bound matters for thin
        // shapes: a side of 3 at a scale of 0.25 gives 0.75, which rounds to 0 and is raised to 1.
        return static_cast<std::int64_t>(std::clamp(std::floor(v * scale), 1.0, double{kMaxSide}));
    };
    std::int64_t fw = side(w), fh = side(h);
    // Rounding and the 1-pixel floor can leave the product a hair over: trim the long side.
    while (fw * fh > kMaxPixels) (fw >= fh ? fw : fh) -= 1;
    return {static_cast<int>(fw), static_cast<int>(fh)};
}

// Writes error only on failure; warnings may have gained lines even when nullopt is returned. Both
// pointers may be null.
std::optional<DeviceProfile> DeviceProfile::fromJson(const json& value, std::string* error,
                                                     std::vector<std::string>* warnings) {
    if (!value.is_object()) {
        setError(error, "a device profile must be a JSON object");
        return std::nullopt;
    }
    DeviceProfile p = simulator();
    std::string problem;
    FieldReader top(value, "", problem);
    top.text("environment", p.environment, {"simulator", "device"});
    top.text("store", p.store, {"apple", "google", "amazon", "none"});
    top.text("platformName", p.platformName);
    top.text("architecture", p.architecture);
    top.text("model", p.model);
    top.text("deviceId", p.deviceId);
    top.text("appName", p.appName);
    top.text("appVersion", p.appVersion);
    top.text("userAgent", p.userAgent);
    top.texts("installedApps", p.installedApps);
    // A new field needs both a read and its name in this list.
    top.unknownKeys(
        {"environment", "store", "platformName", "architecture", "model", "deviceId", "appName", "appVersion",
         "displayInches", "pixels", "locale", "highPrecisionShaders", "userAgent", "installedApps"},
        warnings);
    // The sides are read separately, so one may be given alone and the other keeps the simulator's
    // value. The same holds for pixels: a width of 720 alone gives 720 by 1920.
    if (auto inches = top.object("displayInches")) {
        inches->inches("width", p.displayInches.width);
        inches->inches("height", p.displayInches.height);
        inches->unknownKeys({"width", "height"}, warnings);
    }
    if (auto pixels = top.object("pixels")) {
        pixels->pixels("width", p.pixels.width);
        pixels->pixels("height", p.pixels.height);
        pixels->unknownKeys({"width", "height"}, warnings);
    }
    if (auto locale = top.object("locale")) {
        locale->unknownKeys({"language", "country", "identifier"}, warnings);
        locale->text("language", p.locale.language);
        locale->text("country", p.locale.country);
        locale->text("identifier", p.locale.identifier);
        // The simulator's "sv_SE" would contradict a language or country given here.
        if (!locale->has("identifier") && (locale->has("language") || locale->has("country"))) {
            // Language "de" with country "AT" gives "de_AT", and an empty country gives "de". A
            // country left out is still the simulator's, so "de" alone gives "de_SE".
            p.locale.identifier = p.locale.language;
            if (!p.locale.country.empty()) p.locale.identifier += "_" + p.locale.country;
        }
    }
    top.flag("highPrecisionShaders", p.highPrecisionShaders);
    // The sides were checked one by one while reading; here they are judged as a pair, so this
    // must follow both reads. It also covers a given side combined with one kept from the
    // simulator.
    if (problem.empty() && !OutputBounds::fits(p.pixels.width, p.pixels.height)) {
        top.fail("pixels", std::to_string(p.pixels.width) + " by " + std::to_string(p.pixels.height) +
                               " is more than a screen can be (" + OutputBounds::describe() + ")");
    }

    if (!problem.empty()) {
        setError(error, std::move(problem));
        return std::nullopt;
    }
    return p;
}

std::optional<DeviceProfile> DeviceProfile::load(std::string_view nameOrFile, std::string* error,
                                                 std::vector<std::string>* warnings) {
    // A built-in name wins over a file of the same name; such a file can be reached with a path
    // like "./ipad".
    if (auto profile = builtIn(nameOrFile)) return profile;

    const std::string path(nameOrFile);
    std::string why;
    // An empty name is not tried as a file. It leaves why empty and so ends in the message that
    // lists the built-in names.
    auto text = path.empty() ? std::nullopt : readRegularFile(path, kMaxJsonFileBytes, &why);
    if (!text) {
        // When the file reader gives a reason, that is reported alone; the list of names is for a
        // failure without one.
        if (!why.empty()) {
            setError(error, "device profile: " + why);
            return std::nullopt;
        }
        std::string names;
        for (std::string_view name : builtInNames()) names += (names.empty() ? "" : ", ") + std::string(name);
        setError(error, "no device profile named '" + path + "': not a readable file nor one of " + names);
        return std::nullopt;
    }
    auto value = parseJson(*text, &why);
    if (!value) {
        setError(error, path + ": " + why);
        return std::nullopt;
    }
    // Error and warnings are collected locally so that the path can be put before each. The
    // caller's warnings are added to only when the profile is accepted; otherwise the error stands
    // alone.
    std::string problem;
    std::vector<std::string> found;
    auto profile = fromJson(*value, &problem, &found);
    if (!profile) setError(error, path + ": " + problem);
    if (profile && warnings)
        for (auto& line : found) warnings->push_back(path + ": " + line);
    return profile;
}

// The result can be read back by fromJson without unknown-key warnings. The locale's identifier is
// written out too, so reading it back takes it as it is instead of building it from language and
// country.
json DeviceProfile::toJson() const {
    return {
        {"environment", environment},
        {"store", store},
        {"platformName", platformName},
        {"architecture", architecture},
        {"model", model},
        {"deviceId", deviceId},
        {"appName", appName},
        {"appVersion", appVersion},
        {"displayInches", {{"width", displayInches.width}, {"height", displayInches.height}}},
        {"pixels", {{"width", pixels.width}, {"height", pixels.height}}},
        {"locale",
         {{"language", locale.language}, {"country", locale.country}, {"identifier", locale.identifier}}},
        {"highPrecisionShaders", highPrecisionShaders},
        {"userAgent", userAgent},
        {"installedApps", installedApps},
    };
}

}  // namespace engine
