#pragma once

#include "core/framefixture.h"
#include "platform/table/chosenrecords.h"
#include "platform/table/rowowners.h"
#include "platform/table/rowreferences.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace table {
class Table;
}

namespace datatest {

using FieldValues = QList<std::pair<QString, QVariant>>;

// While it lives, rows are written as a test lays out its data, without
// asking for their masters or for the records they name (the table layer's
// owners and references are put back after).
class RowOwnersSuspended {
public:
    RowOwnersSuspended()
        : m_saved(table::rowOwners()), m_chosen(table::chosenRecordOwners()),
          m_references(table::rowReferences()) {
        table::clearRowOwners();
        table::clearRowReferences();
    }
    ~RowOwnersSuspended() {
        for (table::RowOwner& owner : m_saved)
            table::addRowOwner(std::move(owner));
        for (table::RowOwner& owner : m_chosen)
            table::addChosenRecordOwner(std::move(owner));
        for (table::RowReference& reference : m_references)
            table::addRowReference(std::move(reference));
    }
    RowOwnersSuspended(const RowOwnersSuspended&) = delete;
    RowOwnersSuspended& operator=(const RowOwnersSuspended&) = delete;

private:
    std::vector<table::RowOwner> m_saved;
    std::vector<table::RowOwner> m_chosen;
    std::vector<table::RowReference> m_references;
};

// The customer table, which many tests fill.
inline const QString kKunden = QStringLiteral("Kunden.DB");

// A row's values with those of `more` put in: a field named in both takes
// the value of `more`, a field only in `more` is added.
inline FieldValues WithValues(FieldValues row, const FieldValues& more) {
    for (const auto& field : more) {
        auto it = std::find_if(row.begin(), row.end(),
                               [&field](const auto& r) { return r.first == field.first; });
        if (it != row.end())
            it->second = field.second;
        else
            row.append(field);
    }
    return row;
}

// A new client's working and archive databases with every table, copied per
// test from a pair built once; the path globals point into a temporary
// program directory, the aliases LumoDB and AblageDB are defined on it and a
// recording presenter is installed. Everything is restored afterwards.
class ClientDbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return m_root.filePath(name); }
    // A cursor of the test's own on the working database, opened.
    std::unique_ptr<table::Table> open(const QString& tableName,
                                       const QString& alias = QStringLiteral("LumoDB"));
    // Appends a row with the given field values and posts it. Rows are
    // stored as a test lays them out, a row before its master or without
    // one, as earlier versions could have left them: their masters are not
    // asked.
    void addRow(const QString& tableName, const QList<std::pair<QString, QVariant>>& values,
                const QString& alias = QStringLiteral("LumoDB"));
    // One past the largest key the table holds: the key of its next record
    // while none was deleted from it.
    int keyAfterLargest(const QString& tableName, const QString& keyField,
                        const QString& alias = QStringLiteral("LumoDB"));
    QString logText() const;

    frametest::RecordingPresenter presenter;
    QTemporaryDir m_root;

private:
    MessagePresenter* m_previousPresenter = nullptr;
    QString m_saved[5];
};

} // namespace datatest
