// A list page of name-only records (brands, product categories, warehouses): the list frame with
// the page's rows, and its add/edit dialog whose input the page checks and sends (page-side saving).
#pragma once

#include "core/json.h"
#include "core/stock/named_records.h"
#include "ui/form_dialog_frame.h"
#include "ui/record_list.h"
#include "ui/page_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AuthService;
class ListPageFrame;

class NamedRecordScreen : public QWidget {
  Q_OBJECT
 public:
  const NamedRecordTexts& texts() const { return texts_; }
  ListPageFrame* frame() const { return frame_; }

  // Opens the add dialog (no record) or the edit dialog, then checks and sends what it gave.
  QCoro::Task<void> openForm(std::optional<Json> record = std::nullopt);
  // The dialog while openForm shows it.
  FormDialogFrame* openDialog() const { return dialog_; }
  bool isSaving() const;

 protected:
  NamedRecordScreen(const PageContext& context, const NamedRecordTexts& texts, QWidget* parent);
  void setRows(RowLayout rows);

 private:
  AuthService& auth_;
  const NamedRecordTexts& texts_;
  ListPageFrame* frame_;
  QPointer<FormDialogFrame> dialog_;
};

// The parts every name-only row has: the name, its chip, "Düzenle" and the delete icon.
namespace NamedRows {
// Sizes the rows of the named-record pages share: the actions cell, the gap before it and the
// larger delete icon.
inline constexpr int kActionsWidth = 140;
inline constexpr int kGap = 12;
inline constexpr int kLargeDeleteIcon = 24;
RowPart name(const Json& record);
RowPart chip(const Json& record);
RowPart editButton(ButtonTone tone);
RowPart deleteIcon(int size = 20);
}  // namespace NamedRows
