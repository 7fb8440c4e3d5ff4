// model.h - the shop's data model in one include: the header and record
// layouts of the nine table files, the table catalogue and the fixed records.
//
// Interface: see model_goods.h (goods), model_tables.h (groups, firms,
// advertisements, promotions, stock), model_keyed.h (club members, orders,
// order lines), model_catalogue.h (ids, files, locks), model_fixed.h.
#pragma once

#include "foundation/model_catalogue.h"
#include "foundation/model_fixed.h"
#include "foundation/model_goods.h"
#include "foundation/model_keyed.h"
#include "foundation/model_tables.h"
