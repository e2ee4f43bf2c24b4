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
};

// http and https, and data and blob, whose content the page already has.
[[nodiscard]] bool MayLoad(const QUrl& url);

// http and https: what the strip may show as a page.
[[nodiscard]] bool IsWebAddress(const QUrl& url);

}  // namespace ipblocks::plugins
