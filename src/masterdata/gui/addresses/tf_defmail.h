#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Mail-Zugang einrichten": the mail server access of the client. Leaving a
// field keeps the values in memory; only OK writes the settings file, and
// only for a user with "ändern" of the address book (for others the form
// shows the access read-only).
class TF_DefMail : public QDialog {
public:
    explicit TF_DefMail(QWidget* parent = nullptr);

    void LoadEdits();
    void StoreEdits();

    QLineEdit* edHost;
    QLineEdit* edSender;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QLineEdit* edSenderName;
    QCheckBox* cbAuth;
    QPlainTextEdit* memoHelp;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Whether the user may change the settings ("ändern" of the address book).
    bool mayChange() const { return m_mayChange; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QList<QWidget*> helpFields() const;
    void showHelp(QWidget* field);

    bool m_mayChange = false;
};

// Loads the settings, shows the dialog and saves them on OK.
void ShowMailSettings(QWidget* parent = nullptr);
