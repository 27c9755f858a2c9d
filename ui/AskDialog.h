#pragma once

#include <QDialog>

#include <functional>
#include <optional>

// A dialog shown modally, prefilled, or where a test has set an asker, its answer instead: the
// dialog's values where it is accepted, none where it is cancelled.
template <class Dialog, class Value>
std::optional<Value>
AskWithDialog(const std::function<std::optional<Value>(const Value& prefill)>& asker,
              QWidget* parent, const Value& prefill) {
    if (asker)
        return asker(prefill);
    Dialog dialog(parent, prefill);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Values();
}
