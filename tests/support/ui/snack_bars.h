// What the snack bars showed, as a record: a bar goes after four seconds, so a test that looks at
// the window only when its own wait ends (later, on a loaded machine) reads the record instead.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testenv {

// The texts of the snack bars shown over the window of anyWidgetInWindow during the running test
// function (and data row), oldest first.
QStringList snackBarsShown(const QWidget* anyWidgetInWindow);
// The last of them; "" when none was shown.
QString lastSnackBar(const QWidget* anyWidgetInWindow);

}  // namespace testenv
