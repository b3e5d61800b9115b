# Sources of this table family, relative to this folder.
set(QVR_DATA_ORDERS_SOURCES)
