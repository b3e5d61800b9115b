# Order, product and common queries against a copy of the template database.
qvr_add_test(test_queries_orders SOURCES QueriesOrdersTest.cpp QueriesTest.h LIBS qvr_data)
add_dependencies(test_queries_orders qvr_template_database)
qvr_add_test(test_queries_common SOURCES QueriesCommonTest.cpp QueriesTest.h LIBS qvr_data)
add_dependencies(test_queries_common qvr_template_database)
qvr_add_test(test_queries_products SOURCES QueriesProductsTest.cpp QueriesTest.h LIBS qvr_data)
add_dependencies(test_queries_products qvr_template_database)
