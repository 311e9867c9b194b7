#pragma once

#include <QString>
#include <memory>

// Where the system's modal message boxes go. The GUI program installs one that
// shows dialogs; without it, the headless one answers at once.
class MessageBoxProvider
{
public:
    virtual ~MessageBoxProvider() = default;
    // An error message with one OK button.
    virtual void showError(const QString &text) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool confirm(const QString &text) = 0;
};

// Never blocks: writes the text to standard error and answers every question
// with No, the answer that changes nothing.
class HeadlessMessageBoxProvider : public MessageBoxProvider
{
public:
    void showError(const QString &text) override;
    bool confirm(const QString &text) override;
};

// Installs the provider for the whole process; nullptr restores the headless one.
void SetMessageBoxProvider(std::shared_ptr<MessageBoxProvider> provider);

void ShowErrorMessage(const QString &text);
bool ConfirmMessage(const QString &text);
