#pragma once

#include <QString>

// Where the boxes live: a folder of the program's own in its per-user data folder, out of the
// way of the user's documents, where tidying up would delete unsynced sales. Receipts saved as
// files stay in the documents folder, where a user looks for them.
namespace StorePlace {

// <per-user data folder>/boxes, for example ~/.local/share/Brimtel/brimtel-pos/boxes.
QString defaultFolder();
// Where older versions kept the boxes: the documents folder itself.
QString legacyFolder();

// Moves the boxes an older version left in `from` into `to`, all or nothing: each box is locked
// (a terminal of the older version still running refuses the move), copied into a folder beside
// `to` and flushed, and that folder is renamed to `to` in one step; only then are the old files
// removed. An interrupted move leaves the old boxes as they were and is started again from
// scratch. Nothing happens when `to` exists or `from` holds no box. Returns the number of
// boxes moved; fails with an AppError naming the cause, the old boxes untouched.
int moveFromOlderVersion(const QString &from, const QString &to);

} // namespace StorePlace
