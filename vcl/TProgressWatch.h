#pragma once

#include <QElapsedTimer>

#include <memory>
#include <string>

class QProgressDialog;
class QWidget;

// Keeps a window alive while the window's thread does long work that reports its progress
// every few milliseconds. Work expected to take longer than a third of a second gets a
// modal dialog with the share done and a Cancel button: the window keeps repainting and
// takes no input until the work ends. Shorter work shows nothing and handles no events, so
// it behaves exactly as if nothing watched it.
class TProgressWatch {
public:
    TProgressWatch(QWidget* owner, const std::string& caption, const std::string& label,
                   const std::string& cancelText);
    ~TProgressWatch();

    // Called with the share of the work done, from 0 to 1; false once the user cancelled.
    bool Report(double shareDone);

private:
    static constexpr qint64 LongWorkMilliseconds = 333;
    static constexpr int Steps = 1000;

    QWidget* owner_;
    std::string caption_, label_, cancelText_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
};
