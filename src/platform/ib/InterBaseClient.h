// The whole database client: connections, transactions, statements and queries.
#pragma once

#include "platform/ib/Connection.h"
#include "platform/ib/Error.h"
#include "platform/ib/FieldValue.h"
#include "platform/ib/Query.h"
