// The older cross-promotion (`RemotePromotion`): a promotion file on a file host names, per store,
// one app to promote ("single") or a list of apps to rotate ("multiple"). start() runs the one
// pass of a run: it reads the local record (promotion.json in the documents folder), fetches the
// promotion file into tmp.json, picks the app, fetches that app's picture into the picture slot
// the current record does not use (promo1.png / promo2.png) and only then writes the new record.
// getPromotionData() answers from the record as start() read it, so a run shows the choice of the
// run before. The running app does not make one: the house ads took over its work.
//
// Owns its pending downloads through a lifetime: when it goes they are dropped and nothing fires.
// How it fails (channel "RemotePromotion", one line each): without a host folder nothing is
// fetched; a download that fails or answers anything but a 2xx status, or a promotion file that
// does not decode or has no usable entry for this store, leaves the record and both picture slots
// as they were. A picture is fetched into a slot only by its package name, escaped, under the host
// folder; the local file names are always the two slots. The picture is shown beside its text as
// a tile: a download lands under a staging name and replaces the slot only once its header is
// within the tile cap and it decodes (off the frame thread, engine/display/picture_check.hpp);
// anything else is one line and is deleted, and the record stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/display/picture_check.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/net/http_client.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace telemetry {

struct RemotePromotionDef {
    // The file host folder that holds promotion.json and one "<package name>.png" per app.
    std::string hostFolder;
    // This app's own package name: it is never promoted to itself.
    std::string packageName;
    // The platform's store target: "apple", "amazon", "google" or "none".
    std::string storeTarget;
};

// What a screen shows: the store link to open, the picture (a file of the documents folder) and
// the text; isValid false means there is nothing to show.
struct PromotionData {
    std::string link, image, textMessage;
    bool isValid = false;
};

class RemotePromotion {
  public:
    static constexpr const char* kChannel = "RemotePromotion";
    static constexpr const char* kRecordFile = "promotion.json";
    static constexpr const char* kDownloadFile = "tmp.json";
    static constexpr const char* kSlot1 = "promo1.png";
    static constexpr const char* kSlot2 = "promo2.png";
    // How long a rotation's choice stays before the next app's turn.
    static constexpr int64_t kRotationSeconds = 43200;

    // http, storage, clock, logger and completions must outlive the module; decode (the
    // renderer's) vouches for a downloaded picture off the frame thread, its answer comes from
    // completions.
    RemotePromotion(engine::HttpClient& http, const engine::Storage& storage, const engine::Clock& clock,
                    foundation::Logger& logger, RemotePromotionDef def, engine::TaskQueue& completions,
                    engine::ImageDecodeCheck decode);

    // The pass of this run; a second call does nothing.
    void start();
    // From the record as start() read it; nothing valid before start().
    PromotionData getPromotionData() const;

    // "apple" and "amazon" are their own stores; everything else reads the Google entry.
    static std::string storeKey(std::string_view storeTarget);
    // The number of apps in the rotation list of the promotion file last read (0 before).
    int remoteMaxApps() const { return m_maxApps; }

  private:
    enum class Form { None, Older, Current };

    // The completion of the promotion file's download.
    void networkListenerRequest(const engine::HttpResponse& response);
    void choose(const nlohmann::json& entry);
    void promoteSingle(const nlohmann::json& entry, const nlohmann::json& app, const nlohmann::json& id);
    void rotate(const nlohmann::json& entry);
    // Fetches the record's app picture into the free slot; the record is written once it is there.
    void downloadImage(nlohmann::json record);
    // The staged download checked, then moved over the slot (and the record written) or deleted.
    void keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                       nlohmann::json record);
    std::string linkFor(const nlohmann::json& entry, const nlohmann::json& app) const;
    std::string hostUrl(std::string_view name) const;
    bool isOwnPackage(const nlohmann::json& app) const;

    engine::HttpClient& m_http;
    const engine::Storage& m_storage;
    const engine::Clock& m_clock;
    foundation::Logger& m_logger;
    RemotePromotionDef m_def;
    bool m_started = false;
    // The record as read at start; null when there was none (or it had neither form).
    nlohmann::json m_record;
    Form m_form = Form::None;
    int m_maxApps = 0;
    engine::Lifetime m_lifetime;
    // Last, so that it goes first: its thread is joined while everything it answers to lives.
    engine::PictureChecker m_checker;
};

}  // namespace telemetry
