// SPDX-License-Identifier: MIT
#pragma once
// The interface between WebView and the web engine library, which is loaded
// only after the first frame is painted (see WebView). Plain virtuals and
// callbacks: the library needs nothing from the executable.
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace zunt::ui {

// What a page shows before it has painted, and behind what it leaves
// transparent: the screens' parchment (red, green, blue).
constexpr unsigned PagePlaceholderColour = 0xF6D497;

class WebBackend {
public:
    virtual ~WebBackend() = default;
    virtual QWidget* widget() = 0;
    virtual void navigate(const QString& url) = 0;
    virtual QString currentUrl() const = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    // The bytes the server sent for the page now shown (not a re-serialised document).
    virtual void fetchPageBytes(std::function<void(QByteArray bytes)> done) = 0;
    // The page has been let go while nobody saw it: a new navigation needs a
    // new backend (bringing it back would load its last page again).
    virtual bool discarded() const = 0;
    // Which control of the page takes the keyboard focus when the page gets
    // it: the first or the last one that takes keys (field, button, link),
    // or the one it had (the first when it had none).
    enum class FocusAt { First, Last, Kept };
    virtual void focusControl(FocusAt at) = 0;

    // A main-frame load ended: ok false for a navigation error (not for a load
    // that was stopped or replaced by a new one).
    std::function<void(bool ok, QString url)> onLoadEnded;
};

} // namespace zunt::ui

// Exported by the engine library.
extern "C" {
using ZuntCreateWebBackend = zunt::ui::WebBackend* (*)(QWidget* parent);
// The folder (UTF-8) in which the pages made from now on keep their cookies
// and site storage; empty, or a folder that cannot be written: in memory.
using ZuntKeepWebStore = void (*)(const char* folder);
// Writes out and closes every store whose pages are all gone; returns once
// its files are closed.
using ZuntCloseWebStores = void (*)();
}
