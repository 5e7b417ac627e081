/*
 * Turns a flat list of menu rows into Qt menus and keeps one entry per named row. The entry holds
 * the caption, check and enabled state that handlers read, and copies each change to its QAction.
 * A click from the menu, a shortcut or code ends in click(), which tests the entry's own state and
 * then uses runHandler. Handlers are attached by name once the bar is built.
 */
#include "host/menu.h"

#include "host/runtime.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace host {

void MenuEntry::setCaption(const QString& caption) {
    caption_ = caption;
    action_->setText(caption);
}

void MenuEntry::setChecked(bool checked) {
    checked_ = checked;
    // Only a checked entry is checkable, so that unchecked entries show no empty indicator.
    action_->setCheckable(checked);
    action_->setChecked(checked);
}

void MenuEntry::setEnabled(bool enabled) {
    enabled_ = enabled;
    action_->setEnabled(enabled);
}

QString MenuEntry::Shortcut() const {
    return action_->shortcut().toString(QKeySequence::PortableText);
}

void MenuEntry::click() {
    // An entry that has no handler yet ignores the click.
    if (!enabled_ || !handler_) return;
    runHandler(handler_);
}

MenuBar::MenuBar(QMenuBar* bar, const std::vector<MenuDesign>& design) : bar_(bar) {
    // Collected before anything is built, because a row must be created as a submenu before its
    // children are reached.
    QSet<QString> parents;
    for (const auto& row : design)
        if (!row.parent.isEmpty()) parents.insert(row.parent);

    for (const auto& row : design) {
        QMenu* parentMenu = nullptr;
        if (!row.parent.isEmpty()) {
            auto parent = entries_.find(row.parent);
            // Rows are built in one pass, so a parent must stand before its children; a row whose
            // parent has not been built is skipped.
            if (parent == entries_.end() || !parent->second->submenu_) continue;
            parentMenu = parent->second->submenu_;
        }
        // Separators get no entry, so they cannot be looked up; one without a parent menu is
        // dropped.
        if (row.caption == "-") {
            if (parentMenu) parentMenu->addSeparator();
            continue;
        }
        auto entry = std::make_unique<MenuEntry>();
        entry->name_ = row.name;
        if (parents.contains(row.name) || row.parent.isEmpty()) {
            // Bar entries are menus even when empty, so that a disabled one cannot be opened.
            entry->submenu_ = new QMenu(row.caption, parentMenu ? static_cast<QWidget*>(parentMenu)
                                                                : static_cast<QWidget*>(bar));
            entry->submenu_->setObjectName(row.name);
            entry->action_ = entry->submenu_->menuAction();
            if (parentMenu)
                parentMenu->addMenu(entry->submenu_);
            else
                bar->addMenu(entry->submenu_);
        } else {
            // parentMenu is not null here: rows without a parent took the branch above, and the
            // others passed the lookup.
            entry->action_ = parentMenu->addAction(row.caption);
            // Moving the unique_ptr into the map below does not move the entry itself, so this
            // pointer still refers to it afterwards.
            MenuEntry* self = entry.get();
            // Qt toggles a checkable action before reporting the click; the entry's own state
            // is the one that counts, so put it back before the handler reads it.
            QObject::connect(entry->action_, &QAction::triggered, bar, [self] {
                self->action_->setChecked(self->checked_);
                self->click();
            });
        }
        entry->action_->setObjectName(row.name);
        if (!row.shortcut.isEmpty()) {
            entry->action_->setShortcut(QKeySequence(row.shortcut, QKeySequence::PortableText));
            entry->action_->setShortcutContext(Qt::WindowShortcut);
        }
        entry->caption_ = row.caption;
        // The setters write through to the action, so they can run only after action_ has been
        // set.
        entry->setChecked(row.checked);
        entry->setEnabled(row.enabled);
        entries_[row.name] = std::move(entry);
    }
}

MenuBar::~MenuBar() = default;

MenuEntry& MenuBar::entry(const QString& name) {
    auto found = entries_.find(name);
    if (found == entries_.end())
        throw RuntimeError(RuntimeError::kObjectRequired,
                           "Object required: no menu entry '" + name + "'");
    return *found->second;
}

void MenuBar::onClick(const QString& name, std::function<void()> handler) {
    entry(name).handler_ = std::move(handler);
}

}  // namespace host
