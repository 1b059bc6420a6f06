// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/rowexpression.h"

#include <QByteArray>
#include <QString>

class QFormLayout;
class QImage;
class QLabel;
class QLineEdit;
class QWidget;

namespace pelorix {

/// A line of red text named name that tells what is wrong, hidden until it has something to
/// tell.
QLabel* faultLabel(QWidget* parent, const char* name);
/// A row of form: caption on a label whose key goes to field.
void addFieldRow(QFormLayout* form, const QString& caption, QWidget* field);
/// Shows the fault of an expression typed in edit on label, after prefix, and puts the edit's
/// cursor where the fault is.
void showExpressionFault(
    QLabel* label, QLineEdit* edit, const ExpressionError& fault, const QString& prefix = {});
/// A picture in an image format Qt writes ("BMP", "PNG"); throws Error when it cannot.
QByteArray encodeImage(const QImage& image, const char* format);

} // namespace pelorix
