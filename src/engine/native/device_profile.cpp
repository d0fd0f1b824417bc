#include "engine/native/device_profile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>

namespace engine {

namespace {

using nlohmann::json;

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
    return p;
}

DeviceProfile device(std::string store, std::string platformName, std::string architecture, std::string model,
                     std::string deviceId, DeviceProfile::Inches inches, DeviceProfile::Pixels pixels) {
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
    return p;
}

struct Named {
    std::string_view name;
    DeviceProfile (*make)();
};

// Upright figures throughout: width is the short side.
constexpr std::array<Named, 6> kBuiltIns = {{
    {"simulator", simulator},
    {"iphone",
     [] {
         return device("apple", "iPhone OS", "iPhone10,4", "iPhone", "6F1C2A4E-3B7D-4C19-9A55-0E2D81B4C701",
                       {2.3, 4.1}, {750, 1334});
     }},
    {"ipad",
     [] {
         return device("apple", "iPhone OS", "iPad7,5", "iPad", "B2E94D17-5A60-4F3C-8D2B-71C6A0F3E902",
                       {5.9, 7.8}, {1536, 2048});
     }},
    {"google-phone",
     [] {
         return device("google", "Android", "arm64-v8a", "Pixel", "3f9a1c7e5b2d4e03", {2.7, 4.8},
                       {1080, 1920});
     }},
    {"google-tablet",
     [] {
         return device("google", "Android", "arm64-v8a", "Pixel Tablet", "8c41e2a97d0b5f14", {5.9, 9.4},
                       {1200, 1920});
     }},
    {"amazon-tablet",
     [] {
         DeviceProfile p = device("amazon", "Android", "armeabi-v7a", "KFTRWI", "d7b3056e1a9c4f25",
                                  {4.3, 6.8}, {800, 1280});
         p.highPrecisionShaders = false;
         return p;
     }},
}};

// Reads the fields of one JSON object into a profile, remembering the first field that is
// wrong. Keys it does not know are left alone.
class FieldReader {
  public:
    FieldReader(const json& object, std::string prefix, std::string& error)
        : m_object(object), m_prefix(std::move(prefix)), m_error(error) {}

    bool has(const char* key) const { return m_object.contains(key); }

    void text(const char* key, std::string& out, std::initializer_list<std::string_view> allowed = {}) {
        const json* value = find(key);
        if (!value) return;
        if (!value->is_string()) return fail(key, "expected text");
        const auto& s = value->get_ref<const std::string&>();
        if (allowed.size() && std::find(allowed.begin(), allowed.end(), s) == allowed.end()) {
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
            return fail(key, "expected one of " + list + ", got \"" + s + "\"");
        }
        out = s;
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
        if (!value->is_number() || value->get<double>() < 0 || !std::isfinite(value->get<double>())) {
            return fail(key, "expected a number of inches, 0 or more");
        }
        out = value->get<double>();
    }

    void pixels(const char* key, int& out) {
        const json* value = find(key);
        if (!value) return;
        constexpr std::int64_t kMax = 1 << 16;
        if (!value->is_number_integer() || value->get<std::int64_t>() <= 0 ||
            value->get<std::int64_t>() > kMax) {
            return fail(key, "expected a whole number of pixels above 0");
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
        return FieldReader(*value, m_prefix + key + ".", m_error);
    }

  private:
    const json* find(const char* key) const {
        if (!m_error.empty()) return nullptr;
        auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }
    void fail(const char* key, const std::string& why) {
        if (m_error.empty()) m_error = "device profile field '" + m_prefix + key + "': " + why;
    }

    const json& m_object;
    std::string m_prefix;
    std::string& m_error;
};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<DeviceProfile> DeviceProfile::builtIn(std::string_view name) {
    for (const Named& entry : kBuiltIns) {
        if (entry.name == name) return entry.make();
    }
    return std::nullopt;
}

std::vector<std::string_view> DeviceProfile::builtInNames() {
    std::vector<std::string_view> names;
    for (const Named& entry : kBuiltIns) names.push_back(entry.name);
    return names;
}

std::optional<DeviceProfile> DeviceProfile::fromJson(const json& value, std::string* error) {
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
    if (auto inches = top.object("displayInches")) {
        inches->inches("width", p.displayInches.width);
        inches->inches("height", p.displayInches.height);
    }
    if (auto pixels = top.object("pixels")) {
        pixels->pixels("width", p.pixels.width);
        pixels->pixels("height", p.pixels.height);
    }
    if (auto locale = top.object("locale")) {
        locale->text("language", p.locale.language);
        locale->text("country", p.locale.country);
        locale->text("identifier", p.locale.identifier);
        // The simulator's "sv_SE" would contradict a language or country given here.
        if (!locale->has("identifier") && (locale->has("language") || locale->has("country"))) {
            p.locale.identifier = p.locale.language;
            if (!p.locale.country.empty()) p.locale.identifier += "_" + p.locale.country;
        }
    }
    top.flag("highPrecisionShaders", p.highPrecisionShaders);

    if (!problem.empty()) {
        setError(error, std::move(problem));
        return std::nullopt;
    }
    return p;
}

std::optional<DeviceProfile> DeviceProfile::load(std::string_view nameOrFile, std::string* error) {
    if (auto profile = builtIn(nameOrFile)) return profile;

    const std::string path(nameOrFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string names;
        for (std::string_view name : builtInNames()) names += (names.empty() ? "" : ", ") + std::string(name);
        setError(error, "no device profile named '" + path + "': not a readable file nor one of " + names);
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json value;
    try {
        value = json::parse(text);
    } catch (const json::exception& e) {
        setError(error, path + ": " + e.what());
        return std::nullopt;
    }
    std::string problem;
    auto profile = fromJson(value, &problem);
    if (!profile) setError(error, path + ": " + problem);
    return profile;
}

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
    };
}

}  // namespace engine
