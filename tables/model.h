// model.h - the shop's data model in one include: the header and record
// layouts of the nine table files, the table catalogue and the fixed records.
//
// Interface: see model_goods.h (goods), model_tables.h (groups, firms,
// advertisements, promotions, stock), model_keyed.h (club members, orders,
// order lines), model_catalogue.h (ids, files, locks), model_fixed.h.
#pragma once

#include "tables/model_catalogue.h"
#include "tables/model_fixed.h"
#include "tables/model_goods.h"
#include "tables/model_keyed.h"
#include "tables/model_tables.h"
