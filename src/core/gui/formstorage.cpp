/*
 * Saves and restores a form's window placement and a chosen list of named properties through
 * ReadFormPlacement and WriteFormPlacement, driven by an event filter on the form itself. The
 * first Show event restores; after that, every Hide or Close saves, and m_restored keeps a save
 * from running before any restore. resolve turns each stored name into an object and a property.
 * readProperty and writeProperty convert between strings and header layouts, splitter sizes, label
 * or button captions and plain Qt properties. A DbError from either direction is shown to the user
 * instead of leaving the event handler.
 */
#include "core/gui/formstorage.h"

#include "core/gui/placement.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace {
// The object a stored name points at, and the property part of that name. object is null when the
// named child does not exist, and every reader and writer below then does nothing.
struct PropertyTarget {
    QObject* object = nullptr;
    QString property;
};

// Splits at the last dot, so "a.b.c" looks for a child named "a.b" with the property "c", and a
// name without a dot targets the form itself. findChild searches all descendants and takes the
// first one with that object name.
PropertyTarget resolve(QWidget* form, const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {form, name};
    const QString objectName = name.left(dot);
    QObject* child = form->findChild<QObject*>(objectName);
    return {child, name.mid(dot + 1)};
}

// Only table and tree views have a header here. Any other object yields null, which makes
// isColumns false for it.
QHeaderView* headerOf(QObject* object) {
    if (auto* table = qobject_cast<QTableView*>(object))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(object))
        return tree->header();
    return nullptr;
}

// "Caption" matches case-insensitively, but only on a label or button. On any other object it is
// read and written as a property literally named "Caption".
bool isCaption(const PropertyTarget& target) {
    return target.property.compare(QStringLiteral("Caption"), Qt::CaseInsensitive) == 0 &&
           (qobject_cast<QLabel*>(target.object) || qobject_cast<QAbstractButton*>(target.object));
}

bool isColumns(const PropertyTarget& target) {
    return target.property.compare(QStringLiteral("Columns"), Qt::CaseInsensitive) == 0 &&
           headerOf(target.object) != nullptr;
}

// A splitter's "sizes" (no Qt property) are kept as "120,340".
QSplitter* splitterSizesOf(const PropertyTarget& target) {
    // Returns null both when the name is not "sizes" and when the object is not a splitter, so
    // such names fall through to the plain property path.
    if (target.property.compare(QStringLiteral("sizes"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return qobject_cast<QSplitter*>(target.object);
}

// Returns nullopt for a missing object or an invalid property, so save leaves the name out instead
// of writing an empty value. Columns become the header's saved state in Base64, which makes it a
// plain Latin-1 string.
std::optional<QString> readProperty(const PropertyTarget& target) {
    if (target.object == nullptr)
        return std::nullopt;
    if (isColumns(target))
        return QString::fromLatin1(headerOf(target.object)->saveState().toBase64());
    if (QSplitter* splitter = splitterSizesOf(target)) {
        QStringList sizes;
        for (int size : splitter->sizes())
            sizes.append(QString::number(size));
        return sizes.join(u',');
    }
    // "Caption" maps to the Qt property "text"; any other name is passed on as its Latin-1 bytes.
    const QVariant value = target.object->property(
        isCaption(target) ? "text" : target.property.toLatin1().constData());
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// The counterpart of readProperty; a name whose child no longer exists is skipped without a
// message.
void writeProperty(const PropertyTarget& target, const QString& text) {
    if (target.object == nullptr)
        return;
    if (isColumns(target)) {
        headerOf(target.object)->restoreState(QByteArray::fromBase64(text.toLatin1()));
        return;
    }
    if (QSplitter* splitter = splitterSizesOf(target)) {
        // A damaged value leaves the designed sizes.
        QList<int> sizes;
        // Example: "120, 340" gives {120, 340}, while "120,x" or "-5,10" returns at the first bad
        // part without touching the splitter. An empty text splits into one empty part, which
        // fails toInt and also leaves the sizes alone.
        for (const QString& part : text.split(u',')) {
            bool ok = false;
            const int size = part.trimmed().toInt(&ok);
            if (!ok || size < 0)
                return;
            sizes.append(size);
        }
        // A list whose length differs from the pane count, such as two sizes for a three-pane
        // splitter, is ignored.
        if (sizes.size() == splitter->count())
            splitter->setSizes(sizes);
        return;
    }
    // Qt's setProperty with a name the object does not declare adds a dynamic property instead of
    // failing.
    target.object->setProperty(isCaption(target) ? "text" : target.property.toLatin1().constData(),
                               text);
}

// True when any screen's available area contains the point. restore uses it so that a position
// saved on a screen now absent is not applied.
bool onSomeScreen(const QPoint& point) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(point))
            return true;
    }
    return false;
}
} // namespace

// The storage is parented to the form, so it is deleted with it. It filters the form's own events
// to time restore and save.
FormStorage::FormStorage(QWidget* form, QString fileName, QString section, int options)
    : QObject(form), m_form(form), m_fileName(std::move(fileName)), m_section(std::move(section)),
      m_options(options) {
    form->installEventFilter(this);
}

void FormStorage::restore() {
    // Set first, so even an empty or failed read arms saving on a later Hide or Close, and a
    // second Show never restores again.
    m_restored = true;
    const std::optional<FormPlacement> placement =
        ReadFormPlacement(m_fileName, m_section, m_options, m_properties);
    if (!placement)
        return;
    if (placement->geometry) {
        const QRect& g = *placement->geometry;
        // A window left on a screen that is gone stays where the design put it.
        m_form->resize(g.size());
        // Only the top-left corner is checked; the stored size is applied regardless.
        if (onSomeScreen(g.topLeft()))
            MoveFrameTo(*m_form, g.topLeft());
    }
    if (placement->state) {
        // Clears the maximized and minimized flags but keeps any other state flags, so a stored
        // Normal un-maximizes the form.
        Qt::WindowStates states =
            m_form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
        if (*placement->state == PlacementWindowState::Maximized)
            states |= Qt::WindowMaximized;
        m_form->setWindowState(states);
    }
    for (auto it = placement->properties.cbegin(); it != placement->properties.cend(); ++it)
        writeProperty(resolve(m_form, it.key()), it.value());
}

void FormStorage::save() {
    FormPlacement placement;
    const bool maximized = m_form->isMaximized();
    if (maximized) {
        // While maximized, pos and size describe the maximized window, so normalGeometry keeps the
        // size to return to; restore then resizes to it and sets maximized again.
        placement.geometry = m_form->normalGeometry();
    } else {
        placement.geometry = QRect(m_form->pos(), m_form->size());
    }
    placement.state = maximized ? PlacementWindowState::Maximized : PlacementWindowState::Normal;
    // Only names given to setStoredProperties are saved, and a name whose read gives nullopt is
    // left out rather than cleared.
    for (const QString& name : m_properties) {
        if (const std::optional<QString> value = readProperty(resolve(m_form, name)))
            placement.properties.insert(name, *value);
    }
    WriteFormPlacement(m_fileName, m_section, m_options, placement);
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_form)
        return false;
    // Show restores only before the first restore, and Hide or Close saves only after it, so a
    // form hidden before it was ever shown never overwrites the file.
    const bool showing = event->type() == QEvent::Show && !m_restored;
    const bool leaving =
        (event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_restored;
    if (!showing && !leaving)
        return false;
    // Errors cannot leave an event handler; the user is told instead.
    try {
        if (showing)
            restore();
        else
            save();
    } catch (const DbError& error) {
        ShowError(error.message());
    }
    // Always false, so the form still handles every event itself.
    return false;
}
