#include "control/movie_control.h"

#include "control/flash_control.h"
#include "host/twips.h"

namespace control {

QString memberName(DispId id) {
    switch (id) {
        case DispId::Movie:
            return "Movie";
        case DispId::Quality:
            return "Quality";
        case DispId::Loop:
            return "Loop";
        case DispId::Play:
            return "Play";
        case DispId::Stop:
            return "Stop";
        case DispId::Back:
            return "Back";
        case DispId::Forward:
            return "Forward";
        case DispId::Rewind:
            return "Rewind";
        case DispId::Zoom:
            return "Zoom";
        case DispId::ScaleMode:
            return "ScaleMode";
        case DispId::AlignMode:
            return "AlignMode";
        case DispId::Playing:
            return "Playing";
        case DispId::Menu:
            return "Menu";
        case DispId::Quality2:
            return "Quality2";
    }
    return {};
}

float MovieControl::Height() const {
    return host::twipsReadBack(heightTwips_, height());
}
float MovieControl::Width() const {
    return host::twipsReadBack(widthTwips_, width());
}

void MovieControl::setHeight(float twips) {
    host::checkSize(twips);
    heightTwips_ = twips;
    resize(width(), host::twipsToPixels(twips));
}

void MovieControl::setWidth(float twips) {
    host::checkSize(twips);
    widthTwips_ = twips;
    resize(host::twipsToPixels(twips), height());
}

namespace {
MovieControlFactory& factorySlot() {
    static MovieControlFactory factory;
    return factory;
}
}  // namespace

void setMovieControlFactory(MovieControlFactory factory) {
    factorySlot() = std::move(factory);
}

MovieControl* createMovieControl(QWidget* parent) {
    if (factorySlot()) return factorySlot()(parent);
    return new FlashControl(parent);
}

}  // namespace control
