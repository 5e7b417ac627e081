#pragma once

#include <QString>

#include <exception>
#include <string>

namespace host {

// A failure inside the window runtime or raised by a control. Handlers that trap errors catch it
// and read its number and description; handlers that do not trap let it reach the runtime,
// which reports it and keeps the program running.
class RuntimeError : public std::exception {
  public:
    RuntimeError(int number, QString description)
        : number_(number),
          description_(std::move(description)),
          what_(description_.toStdString()) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Runtime error numbers, in the classic runtime's numbering where one exists.
    static constexpr int kInvalidProcedureCall = 5;
    static constexpr int kFileNotFound = 53;
    static constexpr int kBadFileName = 52;
    static constexpr int kPathNotFound = 76;
    static constexpr int kPermissionDenied = 70;
    static constexpr int kPathFileAccessError = 75;
    static constexpr int kSubscriptOutOfRange = 9;
    static constexpr int kObjectRequired = 424;
    static constexpr int kInvalidFileFormat = 321;
    static constexpr int kInvalidPropertyValue = 380;
    static constexpr int kObjectError = 440;  // raised by a control: "Automation error"

  private:
    int number_;
    QString description_;
    std::string what_;
};

}  // namespace host
