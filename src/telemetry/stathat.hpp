// The counter client (`stathat`, version 0.81) for the StatHat statistics service: EZ counts
// and values ("ez?ezkey=...&stat=...&count=1") and, for holders of an access token, the export
// operations. The app uses it at start-up only, to count sessions and new users per store.
//
// Every refusal is one "STATHAT: " line and an empty answer; nothing is raised. Without a
// network connection no request is made and no callback follows. The account key and the
// token are passed on as the service wants them and never printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/startup/services.hpp"
#include "telemetry/stathat_rest.hpp"

namespace telemetry {

// The two base URLs (`defaults`), settings of the deployment.
struct StatHatDefaults {
    std::string base_url_query;    // the EZ interface's root; "ez?" and the query follow
    std::string base_url_request;  // the export interface's root, ending in "/x/"; the token follows
};

// One count or value post: name, the number, and optionally the time the sample belongs to, a
// callback and a stat key (accepted and not used by the EZ interface).
struct StatHatPost {
    nlohmann::json name;
    nlohmann::json number;
    nlohmann::json time;
    StatHatCallback callback;
    nlohmann::json statKey;
};

class StatHat final : public foundation::StatHatService {
  public:
    static constexpr const char* kVersion = "0.81";

    StatHat(engine::HttpClient& http, StatHatDefaults defaults, engine::LineSink print);

    // options: api ("ez"), user_key (the account key), stat_key, token.
    bool init(const nlohmann::json& options) override;
    // Start-up's counts: delivered hears whether a 2xx answer came.
    void count(const std::string& stat, double number,
               std::function<void(bool delivered)> delivered = {}) override;

    // The request number, or nothing when refused or not sent.
    std::optional<uint64_t> count(const StatHatPost& post) { return send("count", post); }
    std::optional<uint64_t> value(const StatHatPost& post) { return send("value", post); }

    // Export operations; each needs the access token and a callback (delete: optional).
    std::optional<uint64_t> list(StatHatCallback callback, const nlohmann::json& offset = nullptr);
    std::optional<uint64_t> info(StatHatCallback callback, const std::string& name);
    std::optional<uint64_t> data(const nlohmann::json& id0, const nlohmann::json& id1,
                                 const nlohmann::json& duration, const nlohmann::json& interval,
                                 StatHatCallback callback);
    std::optional<uint64_t> data_summary(const nlohmann::json& id0, const nlohmann::json& id1,
                                         const nlohmann::json& summary, StatHatCallback callback);
    std::optional<uint64_t> remove(const nlohmann::json& id, StatHatCallback callback = {});

    bool initialised() const { return m_initialised; }
    StatHatRest& rest() { return m_rest; }

  private:
    std::optional<uint64_t> send(const char* type, const StatHatPost& post);
    // The token message, or nothing when the token is usable and the client initialised.
    bool refusedForExport(const char* tokenMessage) const;
    bool checkIds(const nlohmann::json& id0, const nlohmann::json& id1) const;
    std::string exportUrl(const std::string& tail) const;

    StatHatDefaults m_defaults;
    SimpleLog m_log;
    StatHatRest m_rest;
    bool m_initialised = false;
    std::string m_api = "ez";
    std::string m_userKey;
    nlohmann::json m_statKey;
    std::optional<std::string> m_token;
};

}  // namespace telemetry
