// SPDX-License-Identifier: MIT
#pragma once
// The web engine's settings, one set for the game and for the start-up
// benchmark's least engine program.
//
// The pages the program shows are forms and lists: the engine draws them in
// software, without OpenGL: no GPU work, and none of the memory a software
// OpenGL driver takes in the program. A developer who sets QT_QUICK_BACKEND
// to another backend gets the engine's OpenGL drawing.
#include <QByteArray>
#include <QList>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QWebEngineProfile>

namespace zunt::ui {

struct EngineSettings {
    bool software = true;        // the pages are drawn without OpenGL
    QList<QByteArray> variables; // the environment variables set here
};

inline EngineSettings ChooseEngineSettings() {
    EngineSettings s;
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    s.software = backend.isEmpty() || backend == "software";
    const auto set = [&s](const char* name, const QByteArray& value) {
        qputenv(name, value);
        s.variables.push_back(name);
    };
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        // The engine's helper processes other than the pages' (none in this
        // program's use) start on demand rather than from a zygote that
        // waits from the start; the pages' own zygote and sandbox stay. The
        // pages' few scripts run without the optimising compilers' memory.
        // (Lite mode leaves no compiler for WebAssembly, which is switched
        // off with it rather than by V8 with a warning.)
        const QByteArray common =
            "--no-unsandboxed-zygote --js-flags=\"--lite-mode --no-expose-wasm\"";
        set("QTWEBENGINE_CHROMIUM_FLAGS", s.software ? "--disable-gpu " + common : common);
    }
    // The pages' content is given to a screen reader whenever the program's
    // own controls are (the engine follows the activation of Qt's
    // accessibility once this is set; without it the pages stay empty
    // documents for the reader).
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        set("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    if (s.software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Nothing in the program draws with OpenGL now: the display's OpenGL
        // support is not loaded at all (it is read on first use).
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
            set("QT_XCB_GL_INTEGRATION", "none");
    }
    return s;
}

// An environment variable set for the time of a scope, and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The pages' store of cookies and site storage in a folder that takes
// files: a profile of its own there, for the game and for the benchmark's
// least engine program alike.
inline QWebEngineProfile* OpenStoreProfile(const QString& folder) {
    // A named profile writes its first settings where the data of the user
    // lives before it is told its folder: that place is the folder too.
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder);
    auto* profile = new QWebEngineProfile(QStringLiteral("WebStore"));
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder);
    // Pages are fetched anew at every start; cookies and site storage stay.
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    return profile;
}

} // namespace zunt::ui
