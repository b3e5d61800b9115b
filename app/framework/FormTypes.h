#pragma once

// Record state of a maintenance window.
enum class TStatePersistent { stEmpty, stInsert, stUpdate };

// How an opener shows a form; only foFormNormal shows anything.
enum class TTypeFormOpen { foFormNormal, foFormAbas };
