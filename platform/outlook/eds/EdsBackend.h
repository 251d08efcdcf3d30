#pragma once
// The Evolution Data Server as a back end (EdsAccount): its four sources are Contacts, Calendar,
// Tasks and Notes, each without sub-folders; Deleted Items is the profile's local folder. A
// calendar source shows only events, a task list only tasks, a memo list only notes.

#include "platform/outlook/backend/Backend.h"
#include "platform/outlook/eds/EdsAccount.h"

#include <memory>

class EdsBackend : public Backend
{
public:
    explicit EdsBackend(std::shared_ptr<EdsAccount> account) : m_account(std::move(account)) {}

    QString ProfileName() const override { return m_account->ProfileName(); }
    std::shared_ptr<BackendFolder> DefaultFolder(int number) override;

private:
    std::shared_ptr<EdsAccount> m_account;
};
