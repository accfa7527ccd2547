#pragma once

#include <QObject>

class QWidget;

// A form kept between uses holds its tables open while it is hidden or
// another window is in front, and other windows and workstations write to
// them meanwhile (a payment changes a customer's open amount). When the form
// comes back, shown again or active again, the tables its grids show are
// read again: the current record and the rows in sight, the position kept.
// Nothing is read while one of them is being edited or a box of the form
// holds typed input not yet written: what the user is doing stays, and the
// tables are read once that edit is stored or cancelled.
class RereadOnReturn : public QObject {
public:
    explicit RereadOnReturn(QWidget& form);

    // Reads the form's tables again now, under the same rule; false when it
    // left them as they were.
    static bool reread(QWidget& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads when the form came back since it last read; an edit in the way
    // lets the end of that edit try again.
    void readIfBack();

    QWidget& m_form;
    bool m_away = true; // hidden or inactive since the tables were read last
};
