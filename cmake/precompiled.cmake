# Headers that nearly every file includes, parsed once per target instead of once per file: on this
# code base (Qt, coroutines, JSON in most files) that takes about a quarter off each compile.
set(BRIMTEL_PCH_QT
  <QObject> <QString> <QStringList> <QList> <QHash> <QByteArray> <QDateTime> <QPointer> <QTimer>
  <QVariant> <QUrl> <QNetworkAccessManager> <QNetworkReply>
  <nlohmann/json.hpp>
  <algorithm> <functional> <memory> <optional> <vector>)
set(BRIMTEL_PCH_CORO <QCoro/QCoroTask> <QCoro/QCoroNetworkReply>)
set(BRIMTEL_PCH_QUICK <QQuickItem> <QQmlEngine> <QtQml/qqmlregistration.h>)
set(BRIMTEL_PCH_TEST <QTest> <QSignalSpy> <QTemporaryDir>)

# brimtel_precompile(<target> <list names...>): the project headers plus the named groups.
function(brimtel_precompile target)
  set(headers ${BRIMTEL_PCH_QT})
  foreach(group ${ARGN})
    list(APPEND headers ${BRIMTEL_PCH_${group}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
