// DecodeTables: the built-in stream through the decoder. Apart from the decoder, so that a tool can
// decode a stream of its own without linking a built-in one.
#include "check/check_tables.h"

void DecodeTables() { DecodeTableStream(TableItems, TableItemCount); }
