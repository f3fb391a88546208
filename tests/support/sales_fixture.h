// Many invoices at once in the stand-in's demo salon, for long lists of the cash desk.
#pragma once

#include "support/stand_in_server.h"

#include <QDate>

namespace testenv {

// Adds `count` invoices of the demo salon, one service line each, spread over the days from first
// to last; every third one paid in cash, every seventh one to the first customer.
void addSalonInvoices(StandInServer& server, int count, QDate first, QDate last);

}  // namespace testenv
