#include "control/movie_context_menu.h"

#include "control/flash_control.h"
#include "control/movie_loading_host.h"
#include "control/saved_data_menu.h"
#include "host/runtime.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace control {

QString menuEntryText(std::string_view utf8Caption) {
    QString text =
        QString::fromUtf8(utf8Caption.data(), static_cast<qsizetype>(utf8Caption.size()));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QMenu* FlashControl::contextMenuAt(QPoint controlPixel, QWidget* parent) {
    auto* menu = new QMenu(parent);
    QPointer<FlashControl> self = this;

    // The movie's menu where the pointer is; its onSelect runs now, guarded as input is.
    swf::script::MovieMenu movieMenu;
    auto* engine =
        player_ ? dynamic_cast<swf::script::ScriptEngine*>(&player_->scriptRunner()) : nullptr;
    if (engine) {
        const std::optional<QPointF> at = stagePoint(QPointF(controlPixel));
        if (at)
            deliverInput([&](swf::Player&) { movieMenu = engine->openMenu({at->x(), at->y()}); });
        if (!player_) movieMenu = {};  // the movie broke off
    }
    const std::uint64_t serial = playerSerial_;
    for (std::size_t i = 0; i < movieMenu.items.size(); ++i) {
        const swf::script::MovieMenuItem& item = movieMenu.items[i];
        if (item.separatorBefore && !menu->isEmpty()) menu->addSeparator();
        QAction* action = menu->addAction(menuEntryText(item.caption));
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [self, serial, i] {
            if (!self || !self->player_ || self->playerSerial_ != serial) return;
            self->deliverInput([i](swf::Player& player) {
                if (auto* e = dynamic_cast<swf::script::ScriptEngine*>(&player.scriptRunner()))
                    e->chooseMenuItem(i);
            });
        });
    }

    auto section = [&] {
        if (!menu->isEmpty()) menu->addSeparator();
    };
    // Each built-in entry is a call of the control's, as the movie window makes them.
    auto command = [&](QMenu* into, const QString& caption, auto run) {
        QAction* action = into->addAction(caption);
        connect(action, &QAction::triggered, this, [self, run] {
            if (self) host::runHandler([&] { run(*self); });
        });
        return action;
    };
    auto checked = [](QAction* action, bool on) {
        action->setCheckable(true);
        action->setChecked(on);
    };
    const bool builtIns = settings_.menu && builtInsShown_ && movieMenu.showMenu;
    if (builtIns && movieMenu.zoom) {
        section();
        const int zoom = settings_.zoom;
        command(menu, "Zoom In", [](FlashControl& c) {
            c.call(DispId::Zoom,
                   {std::int32_t{std::max(kMenuZoomMin, c.settings_.zoom - kMenuZoomStep)}});
        })->setEnabled(zoom > kMenuZoomMin);
        command(menu, "Zoom Out", [](FlashControl& c) {
            c.call(DispId::Zoom,
                   {std::int32_t{std::min(kMenuZoomMax, c.settings_.zoom + kMenuZoomStep)}});
        })->setEnabled(zoom < kMenuZoomMax);
        command(menu, "100%", [](FlashControl& c) { c.call(DispId::Zoom, {std::int32_t{100}}); });
        checked(command(menu, "Show All",
                        [](FlashControl& c) {
                            c.put(DispId::ScaleMode, std::int32_t{0});
                            c.call(DispId::Zoom, {std::int32_t{100}});
                        }),
                settings_.scaleMode == 0 && zoom == 100);
    }
    if (builtIns && movieMenu.quality) {
        section();
        QMenu* quality = menu->addMenu("Quality");
        for (const QString& name :
             {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")}) {
            checked(
                command(quality, name, [name](FlashControl& c) { c.put(DispId::Quality2, name); }),
                settings_.quality.compare(name, Qt::CaseInsensitive) == 0);
        }
    }
    if (builtIns && (movieMenu.play || movieMenu.loop)) section();
    if (builtIns && movieMenu.play) {
        const bool playing = player_ && player_->isPlaying();
        checked(
            command(menu, "Play",
                    [](FlashControl& c) {
                        c.call(c.player_ && c.player_->isPlaying() ? DispId::Stop : DispId::Play);
                    }),
            playing);
    }
    if (builtIns && movieMenu.loop) {
        checked(command(menu, "Loop",
                        [](FlashControl& c) {
                            c.put(DispId::Loop, VariantBool::of(!c.settings_.loop));
                        }),
                settings_.loop);
    }
    if (builtIns && (movieMenu.rewind || movieMenu.forwardBack)) section();
    if (builtIns && movieMenu.rewind)
        command(menu, "Rewind", [](FlashControl& c) { c.call(DispId::Rewind); });
    if (builtIns && movieMenu.forwardBack) {
        command(menu, "Forward", [](FlashControl& c) { c.call(DispId::Forward); });
        command(menu, "Back", [](FlashControl& c) { c.call(DispId::Back); });
    }

    section();
    if (!savedData_) savedData_ = makeSharedObjectStore(std::nullopt, true);
    // The saved-data menu is a child of this one: its entry lives as long as this menu.
    QMenu* saved = makeSavedDataMenu(menu, settings_.movie, *savedData_);
    for (QAction* action : saved->actions()) menu->addAction(action);
    QAction* about = menu->addAction(QString::fromLatin1(kAboutCaption));
    connect(about, &QAction::triggered, this, [self] {
        if (self) emit self->aboutRequested();
    });
    return menu;
}

void FlashControl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenuAt(event->pos(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace control
