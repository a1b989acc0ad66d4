// Transitional: the file layer's parts, until every user names the part it needs.
#pragma once
#include "platform/fs/copy.h"
#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/move.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
