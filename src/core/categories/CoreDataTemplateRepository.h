#pragma once

#include "core/model/CoreDataTemplate.h"

#include <QCoroTask>

namespace tarnwick {

// Stamps template rows and hands them to CoreDataTemplateDao; every write notifies the template
// stream.
//   insert: id made when empty; trend := now (epoch ms) when 0; the server bookkeeping
//           (serverRev, lastModifiedBy, lastModifiedDeviceId, syncConflictState) reset.
//   update: syncState 0 (a template has no "changed" state), version + 1; syncTime as given.
//   delete: syncState -1, version + 1, deleteTime now; the row stays for the upload to report.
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
};

} // namespace tarnwick
