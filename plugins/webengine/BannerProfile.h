// SPDX-License-Identifier: MIT
#pragma once

#include <QWebEngineProfile>

namespace ipblocks::plugins {

// The profile every banner page runs in: off the record, with no cache, no
// storage, and nothing but web addresses allowed to load. The folders that
// Chromium makes regardless go under `privateFolder`.
class BannerProfile : public QWebEngineProfile {
public:
    BannerProfile(const QString& privateFolder, QObject* parent);

    // The address the strip is told to show. A banner from the network may
    // not reach this machine or its local network; one served from there
    // (a banner server of one's own) may.
    void SetBannerAddress(const QUrl& url);

    // What the page may load, and where its frames may go.
    [[nodiscard]] bool MayRequest(const QUrl& url) const;
    [[nodiscard]] bool MayNavigate(const QUrl& url) const;

private:
    [[nodiscard]] bool MayReach(const QUrl& url) const;

    bool localAllowed_ = false;
};

// http and https, and data and blob, whose content the page already has.
[[nodiscard]] bool MayLoad(const QUrl& url);

// http and https: what the strip may show as a page.
[[nodiscard]] bool IsWebAddress(const QUrl& url);

}  // namespace ipblocks::plugins
