#pragma once

#include <QString>

class QWidget;

// The button a question's box has ready for Enter.
enum class TDefaultAnswer { Yes, No };

// The answers to "the file exists": replace it, add the block to it (a tape image), or not.
enum class TReplaceAnswer { Replace, AddToIt, Cancel };

// The modal message boxes the program shows; tests answer them without a person.
class IMessageBoxes {
  public:
    virtual ~IMessageBoxes() = default;
    // Error icon and one OK button. Without a parent the box is centred on the screen.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Warning icon and one OK button.
    virtual void ShowWarning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Question icon, Yes and No buttons; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                          TDefaultAnswer answer) = 0;
    // Warning icon, Replace, Add to it (only when canAdd) and Cancel buttons.
    virtual TReplaceAnswer AskReplace(QWidget* parent, const QString& caption, const QString& text,
                                      bool canAdd) = 0;
};

// The boxes on the screen, modal to the whole application.
class TQtMessageBoxes : public IMessageBoxes {
  public:
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowWarning(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                  TDefaultAnswer answer) override;
    TReplaceAnswer AskReplace(QWidget* parent, const QString& caption, const QString& text,
                              bool canAdd) override;
};
