/*
 * Stands in for the message-box and file-dialog interfaces in tests. Each call records what it was
 * given and returns the next answer the test queued. Answers come off the front of their deque in
 * call order, so a test pushes them in the order the code under test will ask. When a queue is
 * empty, each method falls back to a fixed reply: No, Replace or no value. Records go into public
 * vectors and counters, which the test reads afterwards.
 */
#include "ui_fakes.h"

#include <QWidget>

namespace {

// Pops the front answer. An empty queue gives nullopt, the same as a queued cancel, so a test that
// queues nothing sees every dialog cancelled.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

void TRecordingBoxes::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    // parentVisible is captured at call time because the parent may be hidden or gone by the time
    // the test looks. A null parent counts as not visible.
    shown.push_back({"error", caption, text, parent, parent != nullptr && parent->isVisible()});
}

void TRecordingBoxes::ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    shown.push_back({"warning", caption, text, parent, parent != nullptr && parent->isVisible()});
}

bool TRecordingBoxes::AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                               TDefaultAnswer ready) {
    // The default answer `ready` is only recorded and does not pick the reply: an empty queue
    // gives false even when ready is Yes.
    shown.push_back(
        {"question", caption, text, parent, parent != nullptr && parent->isVisible(), ready});
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

TReplaceAnswer TRecordingBoxes::AskReplace(QWidget* parent, const QString& caption,
                                           const QString& text, bool canAdd) {
    shown.push_back({"replace", caption, text, parent, parent != nullptr && parent->isVisible()});
    // Gets one entry per AskReplace call, in call order, whatever the queued answers hold.
    replaceCouldAdd.push_back(canAdd);
    if (replaceAnswers.empty()) return TReplaceAnswer::Replace;
    const TReplaceAnswer answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
}

std::optional<std::string> TScriptedDialogs::AskSaveFileName(QWidget*) {
    // Counted even when the queue is empty, so a test can tell a cancelled dialog from one never
    // asked.
    ++saveAsked;
    return NextAnswer(saveAnswers);
}

std::optional<std::string> TScriptedDialogs::AskOpenFileName(QWidget*) {
    ++openAsked;
    return NextAnswer(openAnswers);
}

std::optional<int> TScriptedDialogs::AskCartridgeDrive(QWidget*) {
    // Reads its own queue directly because NextAnswer only takes string answers. Drive asks are
    // not counted.
    if (driveAnswers.empty()) return std::nullopt;
    const std::optional<int> answer = driveAnswers.front();
    driveAnswers.pop_front();
    return answer;
}

std::optional<std::string> TScriptedDialogs::AskPngFileName(QWidget*,
                                                            const std::string& suggested) {
    pngSuggested.push_back(suggested);
    return NextAnswer(pngAnswers);
}
