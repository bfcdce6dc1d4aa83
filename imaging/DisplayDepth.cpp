/*
 * Answers the display's depth through one replaceable function shared by the whole process: the
 * setters overwrite it, and each query calls it anew or falls back to the primary screen.
 */
#include "DisplayDepth.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace DisplayDepth {

namespace {

std::function<int()>& provider() {
    static std::function<int()> instance;
    return instance;
}

// A depth every platform can write; also the command line's default.
constexpr int FALLBACK_DEPTH = 24;

int primaryScreenDepth() {
    // QGuiApplication::primaryScreen needs a GUI application; a console QCoreApplication or none
    // at all fails the cast.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return FALLBACK_DEPTH;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->depth() : FALLBACK_DEPTH;
}

} // namespace

int current() {
    const std::function<int()>& answer = provider();
    return answer ? answer() : primaryScreenDepth();
}

void setProvider(std::function<int()> newProvider) {
    provider() = std::move(newProvider);
}

void setFixed(int bits) {
    provider() = [bits] { return bits; };
}

} // namespace DisplayDepth
