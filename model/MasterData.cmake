# Sources of this table family, relative to this folder.
set(QVR_MODEL_MASTERDATA_SOURCES)
