// veskgetop.h - nph-veskgetop, settings sent: the exchange after the handshake.
//
// Interface:
//   veskgetopExchange()   on sockClient: each of the six settings files as a
//                         file body (page parts converted to Windows-1250; a
//                         missing page part is first created holding one zero
//                         byte), each confirmed by the manager with a status;
//                         closes sockClient
//
// Contract: a file that cannot be read goes out as the empty type-2 chunk.
// A status that does not arrive, or that is not 0, ends the exchange through
// threadup_error. A page part is created only when absent: a file that exists
// but cannot be read is left as it is.
#pragma once

// veskgetopExchange - the six files out, each confirmed
void veskgetopExchange();
