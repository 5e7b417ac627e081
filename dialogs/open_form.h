#pragma once

// The open dialog `frmOpen`: the person types a local path or a web address into `Way`, or
// picks a file with `cmdBrowse`, and OK opens it in a fresh movie window.

#include "host/form.h"

#include <QString>

class QLineEdit;
class QPushButton;

namespace dialogs {

class CommonDialog;

class frmOpen : public host::Form {
    Q_OBJECT
  public:
    static inline const QString kClassName = QStringLiteral("frmOpen");
    static constexpr int kWayMaxLength = 1000;
    frmOpen();

    // The caption the last OK computed; "" after loading and after a refused entry.
    QString OpenFile;

    QLineEdit& Way() const { return *way_; }
    CommonDialog& OpenDialog() const { return *openDialog_; }

  protected:
    void design() override;
    void Form_Load() override;

  private:
    void OKButton_Click();
    void CancelButton_Click();
    void cmdBrowse_Click();

    QLineEdit* way_ = nullptr;
    CommonDialog* openDialog_ = nullptr;
};

}  // namespace dialogs
