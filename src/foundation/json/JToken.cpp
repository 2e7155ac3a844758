// placeholder until the JSON model lands
