#pragma once

#include "core/model/CoreDataTemplate.h"

#include <QCoroTask>

namespace tarnwick {

// Stamps template rows and hands them to CoreDataTemplateDao; every write notifies the template
// stream.
//   insert: id made when empty; trend := now (epoch ms) when 0; the server bookkeeping
//           (serverRev, lastModifiedBy, lastModifiedDeviceId, syncConflictState) reset.
//   update: the caller's copy over the row as stored when it is written (stampedEdit); a template
//           that is gone is not written. 1 when the template stands after it; 0 when it was gone
//           or stays deleted (EditStamp::stands).
//   delete: the caller's copy over the row as stored when it is written (the revision, conflict
//           mark and last writer the stored row's), syncState -1, version + 1 past both,
//           deleteTime now; the row stays for the upload to report.
class CoreDataTemplateRepository
{
public:
    static CoreDataTemplateRepository &instance();

    // The stored templateIndexId (a row with that id already there is left unchanged).
    QCoro::Task<QString> insert(CoreDataTemplate record);
    QCoro::Task<int> update(CoreDataTemplate record);
    QCoro::Task<int> remove(CoreDataTemplate record);

private:
    CoreDataTemplateRepository() = default;
    // The edit of a copy `given` (an editor may have read it before the template was deleted, or
    // before an upload's answer) over its stored row: syncState 0 (a template has no "changed"
    // state), but a deletion stays one; version + 1 past both; syncTime as given; the revision,
    // conflict mark, last writer and deletion time the stored row's.
    static CoreDataTemplate stampedEdit(CoreDataTemplate given, const CoreDataTemplate &stored);
};

} // namespace tarnwick
