#pragma once

#include "TApplication.h"
#include "Unit1.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

// What the error box would have shown.
struct ShownError {
    std::string caption;
    std::string text;
};

// Opens a fresh main window as the program does at start, and records error boxes instead
// of showing them, so no test waits on a modal dialog.
class WindowFixture {
public:
    WindowFixture() {
        Application->SetErrorBoxPresenter(
            [this](const std::string& caption, const std::string& text) {
                errors.push_back({caption, text});
            });
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->DoCreate();
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    ~WindowFixture() {
        Form1 = nullptr;
        Application->SetErrorBoxPresenter(nullptr);
    }

    std::unique_ptr<TForm1> form;
    std::vector<ShownError> errors;
};
