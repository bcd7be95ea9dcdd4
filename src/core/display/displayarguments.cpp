/*
 * Recognises a display-mode command line and reads the window id and launch map that follow the
 * mode word.
 */
#include "displayarguments.h"

#include "common/apperror.h"

namespace {
const QString modeWord = QStringLiteral("multi_window");
}

bool DisplayArguments::requested(const QStringList &args)
{
    return args.contains(modeWord);
}

DisplayArguments DisplayArguments::parse(const QStringList &args)
{
    DisplayArguments result;
    const qsizetype i = args.indexOf(modeWord);
    // The last index needed is i + 2: with the word at 0, three arguments pass (2 < 3), while two
    // return a result still marked invalid.
    if (i < 0 || i + 2 >= args.size())
        return result;

    result.windowId = args.at(i + 1);
    const QString text = args.at(i + 2);
    if (!text.isEmpty()) {
        nlohmann::ordered_json map;
        try {
            map = nlohmann::ordered_json::parse(text.toStdString());
        } catch (const std::exception &e) {
            throw AppError(QStringLiteral("Invalid launch arguments: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!map.is_object())
            throw AppError(QStringLiteral("Invalid launch arguments: not a JSON object"));
        result.launchMap = std::move(map);
    }
    result.valid = true;
    return result;
}
