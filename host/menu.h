#pragma once

// A window's menu bar as the handlers see it: entries looked up by name, each with a caption
// ("&" marks the access key, "-" is a separator), a check mark, an enabled state, a shortcut and
// a click handler. Built on QMenuBar, QMenu and QAction.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace host {

// One row of a menu design: parent is "" for entries of the bar itself.
struct MenuDesign {
    MenuDesign(QString parent_, QString name_, QString caption_, QString shortcut_ = {},
               bool enabled_ = true, bool checked_ = false)
        : parent(std::move(parent_)),
          name(std::move(name_)),
          caption(std::move(caption_)),
          shortcut(std::move(shortcut_)),
          enabled(enabled_),
          checked(checked_) {}
    QString parent;
    QString name;  // "" for separators
    QString caption;
    QString shortcut;  // in QKeySequence's portable text, e.g. "Ctrl+O", "F5"
    bool enabled = true;
    bool checked = false;
};

class MenuEntry {
  public:
    const QString& name() const { return name_; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Checked() const { return checked_; }
    void setChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    QString Shortcut() const;
    bool hasSubmenu() const { return submenu_ != nullptr; }

    QAction* action() const { return action_; }
    QMenu* submenu() const { return submenu_; }

    // What a person's click or shortcut does: runs the handler if the entry is enabled.
    void click();

  private:
    friend class MenuBar;
    QString name_;
    QString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    QAction* action_ = nullptr;
    QMenu* submenu_ = nullptr;
    std::function<void()> handler_;
};

class MenuBar {
  public:
    // Builds the entries of the design, in display order, into the bar of the window.
    MenuBar(QMenuBar* bar, const std::vector<MenuDesign>& design);
    ~MenuBar();

    MenuEntry& entry(const QString& name);  // raises a runtime error for an unknown name
    bool has(const QString& name) const { return entries_.count(name) != 0; }
    void onClick(const QString& name, std::function<void()> handler);
    QMenuBar* bar() const { return bar_; }

  private:
    QMenuBar* bar_;
    std::map<QString, std::unique_ptr<MenuEntry>> entries_;
};

}  // namespace host
