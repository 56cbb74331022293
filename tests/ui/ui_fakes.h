#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "message_boxes.h"

class QWidget;

// Message boxes that record what they would show.
class TRecordingBoxes : public IMessageBoxes {
  public:
    struct TBox {
        std::string kind;  // "error", "warning" or "question"
        QString caption;
        QString text;
        QWidget* parent = nullptr;
        bool parentVisible = false;
        TDefaultAnswer ready = TDefaultAnswer::Yes;  // a question's default answer
    };

    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& caption, const QString& text) override;
    // Recorded as "question"; each takes the next answer (none left = No).
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                  TDefaultAnswer answer) override;

    // Recorded as "replace"; each takes the next answer (none left = Replace).
    TReplaceAnswer AskReplace(QWidget* parent, const QString& caption, const QString& text,
                              bool canAdd) override;

    std::vector<TBox> shown;
    std::deque<bool> answers;
    std::deque<TReplaceAnswer> replaceAnswers;
    std::vector<bool> replaceCouldAdd;
};

// File dialogs answered from a script: each ask takes the next answer (nothing = cancel).
class TScriptedDialogs : public IFileDialogs {
  public:
    std::optional<std::string> AskSaveFileName(QWidget* parent) override;
    std::optional<std::string> AskOpenFileName(QWidget* parent) override;
    std::optional<std::string> AskPngFileName(QWidget* parent,
                                              const std::string& suggested) override;
    std::optional<int> AskCartridgeDrive(QWidget* parent) override;

    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> pngAnswers;
    std::deque<std::optional<int>> driveAnswers;
    int saveAsked = 0;
    int openAsked = 0;
    std::vector<std::string> pngSuggested;
};
