#include "app/check/finding_table_model.h"

#include "app/shell/app_context.h"

#include "core/translation/keys.h"

static void initCheckResources() {
    Q_INIT_RESOURCE(check);
}

namespace busmason::app {

namespace tk = translation;

namespace {

std::size_t severitySlot(model::Severity severity) {
    switch (severity) {
    case model::Severity::Error:
        return 0;
    case model::Severity::Warning:
        return 1;
    case model::Severity::Note:
        break;
    }
    return 2;
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

FindingTableModel::FindingTableModel(const AppContext& context, QObject* parent)
    : QAbstractTableModel(parent), m_severityTexts{context.tr(tk::kErrore),
                                                   context.tr(tk::kAttenzione),
                                                   context.tr(tk::kNota)},
      m_captions{context.tr(tk::kGravita), context.tr(tk::kCodice), context.tr(tk::kNodo),
                 context.tr(tk::kOggetto), context.tr(tk::kMessaggio)} {
    initCheckResources();
}

void FindingTableModel::setFindings(std::vector<model::Diagnostic> findings) {
    beginResetModel();
    m_findings = std::move(findings);
    endResetModel();
}

const model::Diagnostic* FindingTableModel::finding(int row) const {
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    return &m_findings[static_cast<std::size_t>(row)];
}

QString FindingTableModel::severityText(model::Severity severity) const {
    return m_severityTexts[severitySlot(severity)];
}

QIcon FindingTableModel::severityIcon(model::Severity severity) {
    static const char* const files[] = {
        ":/check/icons/error.svg",
        ":/check/icons/warning.svg",
        ":/check/icons/note.svg",
    };
    return QIcon(files[severitySlot(severity)]);
}

int FindingTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_findings.size());
}

int FindingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant FindingTableModel::data(const QModelIndex& index, int role) const {
    const model::Diagnostic* f = index.isValid() ? finding(index.row()) : nullptr;
    if (!f) {
        return {};
    }
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole ||
        (role == Qt::ToolTipRole && column == MessageColumn)) {
        switch (column) {
        case SeverityColumn:
            return severityText(f->severity);
        case CodeColumn:
            return text(f->code);
        case NodeColumn:
            return f->node > 0 ? QString::number(f->node) : QString();
        case ObjectColumn:
            return text(f->object);
        case MessageColumn:
            return text(f->message);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && column == SeverityColumn) {
        return severityIcon(f->severity);
    }
    if (role == Qt::TextAlignmentRole && column == NodeColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant FindingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_captions[static_cast<std::size_t>(section)];
}

} // namespace busmason::app
