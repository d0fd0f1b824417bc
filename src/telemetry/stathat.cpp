/*
 * Turns each StatHat operation into one URL and hands it to m_rest, which sends it and reports to
 * the callback. init() must succeed first, as it stores the user key for counting and the optional
 * token for the export calls. Arguments are checked before a URL is built, and a refusal is logged
 * and returned as an empty optional, without any request. URLs are logged only through
 * m_rest.forLog().
 */
#include "telemetry/stathat.hpp"

#include "foundation/log/logger.hpp"

namespace telemetry {

namespace {

// get_ref throws on a value that is not a string, so the type test has to come first.
bool isNonEmptyText(const nlohmann::json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}

std::string text(const nlohmann::json& v) {
    return foundation::textOf(v);
}

}  // namespace

StatHat::StatHat(engine::HttpClient& http, StatHatDefaults defaults,
                 std::function<void(const std::string&)> print)
    : m_defaults(std::move(defaults)),
      m_log{.print = std::move(print), .printPrefix = "STATHAT: "},
      m_rest(http, m_log) {}

// Checks everything before it stores anything: a refused call leaves the object as it was, and
// init() can be called again with better options.
bool StatHat::init(const nlohmann::json& options) {
    if (m_initialised) {
        m_log.log("Plugin has already been initialized");
        return false;
    }
    // Needed before the lookups below, since value() throws on anything but an object.
    if (!options.is_object()) {
        m_log.log("Cannot initialize with provided options");
        return false;
    }
    // No api given is no interface asked for: refused like an unknown one.
    const nlohmann::json api = options.value("api", nlohmann::json());
    // A missing key reads as null, which the checks below refuse for user_key but accept for
    // token.
    const nlohmann::json key = options.value("user_key", nlohmann::json());
    const nlohmann::json token = options.value("token", nlohmann::json());
    // The key is judged only for the "ez" interface, so an unknown api is reported as such and not
    // as a bad key.
    if (api == "ez" && !isNonEmptyText(key)) {
        m_log.log("Cannot initialize with provided user_key");
        return false;
    }
    if (api != "ez") {  // the classic interface is off
        m_log.log("Cannot initialize with provided api");
        return false;
    }
    // A token may be left out: counting works without one, and the export calls refuse later. One
    // that is given must be a text that is not empty.
    if (!token.is_null() && !isNonEmptyText(token)) {
        m_log.log("Cannot initialize with provided token");
        return false;
    }
    const std::string dashes(29, '-');
    // Goes straight to the print function, which may be empty; calling an empty std::function
    // would throw.
    if (m_log.print) m_log.print(dashes);
    m_log.log("INITIALIZING");
    m_log.log(std::string("VERSION: ") + kVersion);
    if (m_log.print) m_log.print(dashes);
    m_api = api.get<std::string>();
    m_userKey = key.get<std::string>();
    // The key is made known to m_rest before any URL holding it can be built, so forLog() has it
    // from the first logged line on; the token below is treated alike.
    m_rest.hide(m_userKey);
    m_statKey = options.value("stat_key", nlohmann::json());
    if (token.is_string()) {
        m_token = token.get<std::string>();
        m_rest.hide(*m_token);
    }
    m_initialised = true;
    return true;
}

// A shorthand that reduces the answer to yes or no: 200 to 299 is delivered, any other status is
// not. Without a delivered function the post carries no callback.
void StatHat::count(const std::string& stat, double number, std::function<void(bool)> delivered) {
    StatHatPost post{.name = stat, .number = number};
    if (delivered)
        post.callback = [delivered = std::move(delivered)](const StatHatResponse& r) {
            delivered(r.status >= 200 && r.status < 300);
        };
    (void)count(post);  // a refusal has been logged
}

// Here type does two jobs: it names the query parameter that carries the number, and it labels the
// request for m_rest. A refusal returns before the post, so the post's callback is not called
// then.
std::optional<uint64_t> StatHat::send(const char* type, const StatHatPost& post) {
    if (!m_initialised) {
        m_log.log("Plugin has not yet been initialized");
        return std::nullopt;
    }
    // Both operations name count, as the service's own client always has.
    const std::string refused = "Plugin has encountered an error for operation count. ";
    if (!isNonEmptyText(post.name)) {
        m_log.log(refused + "name is invalid");
        return std::nullopt;
    }
    if (!post.number.is_number()) {
        m_log.log(refused + "count is invalid");
        return std::nullopt;
    }
    // A null time leaves the parameter out of the URL, while a time of 0 is sent, as the test is
    // for null and not for zero.
    if (!post.time.is_null() && !post.time.is_number()) {
        m_log.log(refused + "time is invalid");
        return std::nullopt;
    }
    if (!post.statKey.is_null() && !isNonEmptyText(post.statKey)) {
        m_log.log(refused + "statKey is invalid");
        return std::nullopt;
    }
    if (m_defaults.base_url_query.empty()) {
        m_log.log("No query URL in the settings: the count is not sent");
        return std::nullopt;
    }
    // For type "count", the name "jumps" and a number N, the text after the base is
    // ez?ezkey=KEY&stat=jumps&count=N. Nothing is put between the base and "ez?", so the setting
    // must bring its own separator. The name is free text and is escaped.
    std::string url = m_defaults.base_url_query + "ez?" + "ezkey=" + m_userKey +
                      "&stat=" + StatHatRest::urlEncode(post.name.get<std::string>()) + "&" + type + "=" +
                      text(post.number);
    if (!post.time.is_null()) url += "&t=" + text(post.time);
    m_log.debug("POST URL: " + m_rest.forLog(url));
    return m_rest.post(url, post.callback, type);
}

// The gate of every export call; true means stop, and the reason has been logged. The token is
// tested here because init() succeeds without one.
bool StatHat::refusedForExport(const char* tokenMessage) const {
    if (!m_initialised) {
        m_log.log("Plugin has not yet been initialized");
        return true;
    }
    if (!m_token || m_token->empty()) {
        m_log.log(tokenMessage);
        return true;
    }
    return false;
}

// Dereferences the token unchecked, so refusedForExport() must have returned false first. The tail
// brings its own leading slash.
std::string StatHat::exportUrl(const std::string& tail) const {
    return m_defaults.base_url_request + *m_token + tail;
}

std::optional<uint64_t> StatHat::list(StatHatCallback callback, const nlohmann::json& offset) {
    if (refusedForExport("Operation LIST cannot be performed due to invalid TOKEN")) return std::nullopt;
    // The answer reaches the caller only through the callback, so a listing without one is refused
    // before any traffic.
    if (!callback) {
        m_log.log("Operation list failed. Invalid callback");
        return std::nullopt;
    }
    std::string url = exportUrl("/statlist");
    // An offset that is not a number is left out without a log line, and the request then goes
    // without one.
    if (offset.is_number()) url += "?offset=" + text(offset);
    m_log.debug("LIST URL: " + m_rest.forLog(url));
    return m_rest.post(url, std::move(callback), "list");
}

std::optional<uint64_t> StatHat::info(StatHatCallback callback, const std::string& name) {
    if (refusedForExport("Operation INFO cannot be performed due to invalid TOKEN")) return std::nullopt;
    if (!callback) {
        m_log.log("Operation info failed. Invalid callback");
        return std::nullopt;
    }
    // The name travels in the query and is escaped, so that a "&" or a space in it cannot break
    // the URL apart.
    const std::string url = exportUrl("/stat?name=" + StatHatRest::urlEncode(name));
    m_log.debug("INFO URL: " + m_rest.forLog(url));
    return m_rest.post(url, std::move(callback), "info");
}

// Shared by data() and data_summary(). The first id is required; the second may be null, but if
// given it must be a text that is not empty.
bool StatHat::checkIds(const nlohmann::json& id0, const nlohmann::json& id1) const {
    if (!isNonEmptyText(id0)) {
        m_log.log("Operation data failed. Invalid id0");
        return false;
    }
    if (!id1.is_null() && !isNonEmptyText(id1)) {
        m_log.log("Operation data failed. Invalid id1");
        return false;
    }
    return true;
}

// The first check that fails decides the message: token, callback, interval, duration, then the
// ids. The type checks also keep the get calls below from throwing.
std::optional<uint64_t> StatHat::data(const nlohmann::json& id0, const nlohmann::json& id1,
                                      const nlohmann::json& duration, const nlohmann::json& interval,
                                      StatHatCallback callback) {
    if (refusedForExport("Operation DATA cannot be performed due to invalid TOKEN")) return std::nullopt;
    if (!callback) {
        m_log.log("Operation data failed. Invalid callback");
        return std::nullopt;
    }
    if (!interval.is_string()) {
        m_log.log("Operation data failed. Invalid interval");
        return std::nullopt;
    }
    if (!duration.is_string()) {
        m_log.log("Operation data failed. Invalid duration");
        return std::nullopt;
    }
    if (!checkIds(id0, id1)) return std::nullopt;
    std::string tail = "/data/" + id0.get<std::string>();
    if (!id1.is_null()) tail += "/" + id1.get<std::string>();
    // Duration and interval are joined without a separator, duration first: id "A1" with "1w" and
    // "3h" gives /data/A1?t=1w3h.
    tail += "?t=" + duration.get<std::string>() + interval.get<std::string>();
    const std::string url = exportUrl(tail);
    m_log.debug("DATA URL: " + m_rest.forLog(url));
    return m_rest.post(url, std::move(callback), "data");
}

std::optional<uint64_t> StatHat::data_summary(const nlohmann::json& id0, const nlohmann::json& id1,
                                              const nlohmann::json& summary, StatHatCallback callback) {
    if (refusedForExport("Operation DATA_SUMMARY cannot be performed due to invalid TOKEN"))
        return std::nullopt;
    if (!callback) {
        m_log.log("Operation data failed. Invalid callback");
        return std::nullopt;
    }
    if (!summary.is_string()) {
        m_log.log("Operation data failed. Invalid duration");
        return std::nullopt;
    }
    if (!checkIds(id0, id1)) return std::nullopt;
    // Uses the same path as data(), and the query makes the difference: ids "A1" and "B2" with
    // summary "1d" give /data/A1/B2?summary=1d.
    std::string tail = "/data/" + id0.get<std::string>();
    if (!id1.is_null()) tail += "/" + id1.get<std::string>();
    tail += "?summary=" + summary.get<std::string>();
    const std::string url = exportUrl(tail);
    m_log.debug("DATA SUMMARY URL: " + m_rest.forLog(url));
    return m_rest.post(url, std::move(callback), "data_summary");
}

// Unlike the calls that read, this one does not demand a callback: it passes on what it is given,
// even an empty one. The request goes through m_rest.remove() instead of post().
std::optional<uint64_t> StatHat::remove(const nlohmann::json& id, StatHatCallback callback) {
    if (refusedForExport("Operation DELETE cannot be performed due to invalid TOKEN")) return std::nullopt;
    if (!isNonEmptyText(id)) {
        m_log.log("Operation delete failed. Invalid id");
        return std::nullopt;
    }
    const std::string url = exportUrl("/stats/" + id.get<std::string>());
    m_log.debug("DELETE URL: " + m_rest.forLog(url));
    return m_rest.remove(url, std::move(callback), "delete");
}

}  // namespace telemetry
