#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// Whose locally made records (sales, closed shifts, expenses) these are, and whose may go up
// now. The server files a record under the user of the token it arrives with, so a record goes
// up only under its own user's online login; the others wait for theirs. Records kept from
// before they carried a user go up under any login, as they always did.
struct RecordOwners
{
    // The user of the session, online or offline: stamped on each new record.
    std::function<std::optional<qint64>()> current;
    // The user whose online login the requests carry; none without one (an offline session).
    std::function<std::optional<qint64>()> uploading;

    std::optional<qint64> currentUser() const { return current ? current() : std::nullopt; }
    // Without `uploading` (parts built without a login) every record may go up.
    bool mayUpload(const std::optional<qint64> &owner) const
    {
        if (!owner || !uploading)
            return true;
        const std::optional<qint64> online = uploading();
        return online && *online == *owner;
    }
};
