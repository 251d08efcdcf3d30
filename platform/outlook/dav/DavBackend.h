#pragma once
// A CardDAV/CalDAV account as a back end (DavAccount): each default folder but Deleted Items is
// the account's first collection of its kind, and the others of that kind are its sub-folders; a
// kind the account has no collection for is an empty folder. Deleted Items is the profile's local
// folder. A folder of calendar kind shows only its own kind of item (appointments, tasks or notes),
// since one calendar may serve as several of the default folders.

#include "platform/outlook/backend/Backend.h"
#include "platform/outlook/dav/DavAccount.h"

#include <memory>

class DavBackend : public Backend
{
public:
    explicit DavBackend(std::shared_ptr<DavAccount> account) : m_account(std::move(account)) {}

    QString ProfileName() const override { return m_account->ProfileName(); }
    std::shared_ptr<BackendFolder> DefaultFolder(int number) override;

private:
    std::shared_ptr<DavAccount> m_account;
};
