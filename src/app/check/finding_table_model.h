#pragma once

#include "core/check/network_check.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <array>
#include <vector>

namespace busmason::app {

class AppContext;

/// The findings of a network check as table rows: severity (icon and text), code, node, object
/// and message, in the order the check gives them.
class FindingTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { SeverityColumn, CodeColumn, NodeColumn, ObjectColumn, MessageColumn, kColumns };

    explicit FindingTableModel(const AppContext& context, QObject* parent = nullptr);

    void setFindings(std::vector<model::Diagnostic> findings);
    const std::vector<model::Diagnostic>& findings() const { return m_findings; }
    /// The finding of row, or null for a row out of range.
    const model::Diagnostic* finding(int row) const;

    /// The translated name of severity, as the severity column shows it.
    QString severityText(model::Severity severity) const;
    static QIcon severityIcon(model::Severity severity);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<model::Diagnostic> m_findings;
    std::array<QString, 3> m_severityTexts;
    std::array<QString, kColumns> m_captions;
};

} // namespace busmason::app
