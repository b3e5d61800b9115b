# Sources of this table family, relative to this folder.
set(QVR_DATA_MASTERDATA_SOURCES)
