// SPDX-License-Identifier: MIT
#include "WebEnginePlugin.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace ipblocks::plugins {

namespace {

class BannerView : public QWebEngineView {
public:
    explicit BannerView(QWidget* parent)
        : QWebEngineView(parent), profile_(new QWebEngineProfile(this)) {
        QWebEngineSettings* settings = profile_->settings();
        // The banner's page load is the program's only traffic: no favicon.
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        // The address field keeps the keyboard when the page arrives.
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        setPage(new QWebEnginePage(profile_, this));
    }

    // Qt wants a page gone before its profile.
    ~BannerView() override { delete page(); }

private:
    QWebEngineProfile* profile_;
};

}  // namespace

QWidget* WebEnginePlugin::CreateView(QWidget* parent) {
    return new BannerView(parent);
}

void WebEnginePlugin::Navigate(QWidget* view, const QUrl& url) {
    static_cast<QWebEngineView*>(view)->load(url);
}

}  // namespace ipblocks::plugins
