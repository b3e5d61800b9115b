# In-memory datasets: sources of qvr_data, relative to data/.
# The dataset and model classes are QObjects.
set(CMAKE_AUTOMOC ON)
set(QVR_DATASET_SOURCES
  DataSetError.h
  DisplayFormat.cpp DisplayFormat.h
  VariantCompare.cpp VariantCompare.h
  FilterExpression.cpp FilterExpression.h
  MemField.cpp MemField.h
  MemTable.cpp MemTable.h
  DataSetVirtual.cpp DataSetVirtual.h
  QVRVirtualDataSet.cpp QVRVirtualDataSet.h
  QVRFillTurbo.cpp QVRFillTurbo.h
  DataSetModel.cpp DataSetModel.h
)
